# Help page addresses that the configuration accepts and refuses.
#   cmake -DCHECK=<CheckBuildSettings.cmake> -P build_settings_test.cmake
cmake_minimum_required(VERSION 3.25)
set(cafe "https://support.example.com/café")
string(LENGTH "${cafe}" length)
math(EXPR length "${length} - 1")
string(SUBSTRING "${cafe}" 0 ${length} cut_off) # ends in the first byte of "é"

# Each case: the address, then "" when it is accepted or the start of the refusal.
set(cases
    "https://support.example.com/reinstall?lang=fr&page=caf%C3%A9" ""
    "${cafe}" "TOLLWICK_HELP_URL must be ASCII"
    "${cut_off}" "TOLLWICK_HELP_URL must be ASCII"
    "https://support.example.com/\"quoted\"" "TOLLWICK_HELP_URL may not hold a double quote")
set(faults "")
while(cases)
  list(POP_FRONT cases address refusal)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DTOLLWICK_HELP_URL=${address}" -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${refusal}" at)
  if(refusal STREQUAL "" AND NOT result EQUAL 0)
    list(APPEND faults "refused ${address}:\n${output}")
  elseif(NOT refusal STREQUAL "" AND (result EQUAL 0 OR at LESS 0))
    list(APPEND faults "${address} is not refused with \"${refusal}\" (${result}):\n${output}")
  endif()
endwhile()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}")
endif()
