# Writes the build stamp header OUTPUT: the commit of SOURCE_DIR and the time of the build, as
# TOLLWICK_COMMIT and TOLLWICK_BUILD_TIME. Run at every build:
#   cmake -DSOURCE_DIR=<source tree> -DSETTINGS=<file> -DOUTPUT=<header> -P WriteBuildStamp.cmake
# The header is rewritten only when the commit or the content of the SETTINGS file differs from
# what it was written for, so a build of an unchanged tree compiles and links nothing again; its
# time is that of the first build of this commit with these settings.
cmake_minimum_required(VERSION 3.25)

# The commit is HEAD of the git checkout that holds the source tree (uncommitted changes still
# build HEAD), or 40 zeros when there is none: no git, no checkout, or a tree that merely lies in
# a folder of another checkout without being part of it.
string(REPEAT "0" 40 commit)
execute_process(COMMAND git ls-files --error-unmatch -- CMakeLists.txt
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE tracked
                OUTPUT_QUIET ERROR_QUIET)
if(tracked EQUAL 0)
  execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  string(LENGTH "${head}" length)
  if(result EQUAL 0 AND length EQUAL 40 AND head MATCHES "^[0-9a-f]+$")
    set(commit "${head}")
  endif()
endif()

file(SHA256 "${SETTINGS}" settings)
set(facts "// For the build settings ${settings}\n#define TOLLWICK_COMMIT \"${commit}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" written)
  string(FIND "${written}" "${facts}" at)
  if(at GREATER_EQUAL 0)
    return()
  endif()
endif()
string(TIMESTAMP time "%Y-%m-%dT%H:%M:%SZ" UTC)
file(WRITE "${OUTPUT}"
     "// Written at build time.\n${facts}#define TOLLWICK_BUILD_TIME \"${time}\"\n")
