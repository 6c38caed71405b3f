# The build stamp follows the commit of the source tree from build to build, and is rewritten,
# so that what uses it is built again, only when the commit or the settings change.
#   cmake -DPROJECT=<build_stamp_project> -DCMAKE_DIR=<cmake folder> -DSCRATCH=<folder>
#         -DGENERATOR=<generator> -DMAKE_PROGRAM=<make program> -P build_stamp_test.cmake
cmake_minimum_required(VERSION 3.25)
set(source "${SCRATCH}/source")
set(build "${SCRATCH}/build")
string(REPEAT "0" 40 zeros)
set(faults "")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
endfunction()

function(commit)
  run(git add -A)
  run(git -c user.name=Test -c user.email=test@example.com -c commit.gpgsign=false
      commit -q -m "Build stamp test")
endfunction()

function(head out)
  execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY "${source}"
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${commit}" PARENT_SCOPE)
endfunction()

# Builds (with the command given after the counts as a prefix), then checks the commit in the
# stamp and how many times the stamp has been compiled.
function(build_and_expect what commit compilations)
  run(${ARGN} "${CMAKE_COMMAND}" --build "${build}")
  file(READ "${build}/compiled.txt" compiled)
  string(REGEX MATCHALL "TOLLWICK_COMMIT \"([^\"]*)\"" commits "${compiled}")
  list(LENGTH commits count)
  if(NOT count EQUAL compilations)
    list(APPEND faults "${what}: compiled ${count} times, not ${compilations}")
  endif()
  file(READ "${build}/build_stamp.h" stamp)
  if(NOT stamp MATCHES "TOLLWICK_COMMIT \"${commit}\"")
    list(APPEND faults "${what}: the stamp does not name ${commit}:\n${stamp}")
  endif()
  set(digit "[0-9]")
  set(time "${digit}${digit}${digit}${digit}-${digit}${digit}-${digit}${digit}T${digit}${digit}")
  if(NOT stamp MATCHES "TOLLWICK_BUILD_TIME \"${time}:${digit}${digit}:${digit}${digit}Z\"")
    list(APPEND faults "${what}: the stamp has no build time:\n${stamp}")
  endif()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

function(configure)
  file(REMOVE_RECURSE "${build}")
  run("${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DTOLLWICK_CMAKE_DIR=${CMAKE_DIR}")
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(COPY "${PROJECT}/" DESTINATION "${source}")

# A tree that lies in a folder of another checkout (the build tree's) without being part of it.
configure()
build_and_expect("not a checkout" "${zeros}" 1)

run(git init -q)
commit()
head(first)
build_and_expect("first commit" "${first}" 2)
build_and_expect("nothing changed" "${first}" 2)
file(WRITE "${source}/notes.txt" "uncommitted\n")
build_and_expect("uncommitted file" "${first}" 2)
commit()
head(second)
build_and_expect("new commit" "${second}" 3)
file(APPEND "${source}/settings.txt" "changed\n")
build_and_expect("changed settings" "${second}" 4)

# Without git the commit is unknown.
build_and_expect("no git" "${zeros}" 5 "${CMAKE_COMMAND}" -E env PATH=/nonexistent)

if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}")
endif()
