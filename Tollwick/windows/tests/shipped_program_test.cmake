# The shipped program carries no debug information; the file beside it that its debug link names
# holds it.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<program> -P shipped_program_test.cmake
cmake_minimum_required(VERSION 3.25)
set(debug_file "${PROGRAM}.debug")
set(faults "")

function(objdump out)
  execute_process(COMMAND "${OBJDUMP}" ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE text
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump ${ARGN} failed (${result}):\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

objdump(program_sections -h "${PROGRAM}")
if(program_sections MATCHES " (\\.debug_[a-z_]+) ")
  list(APPEND faults "the program holds the debug section ${CMAKE_MATCH_1}")
endif()
if(NOT program_sections MATCHES " \\.gnu_debuglink ")
  list(APPEND faults "the program has no debug link")
endif()

# objdump finds the linked file only under the name the link holds and with the checksum it holds.
objdump(link --dwarf=links "${PROGRAM}")
string(FIND "${link}" "Found separate debug info file: ${debug_file}\n" found)
if(found LESS 0)
  list(APPEND faults "the debug link does not lead to ${debug_file}:\n${link}")
endif()

if(EXISTS "${debug_file}")
  objdump(debug_sections -h "${debug_file}")
  foreach(section .debug_info .debug_line)
    if(NOT debug_sections MATCHES " \\${section} ")
      list(APPEND faults "the debug file lacks ${section}")
    endif()
  endforeach()
else()
  list(APPEND faults "there is no ${debug_file}")
endif()

if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}")
endif()
