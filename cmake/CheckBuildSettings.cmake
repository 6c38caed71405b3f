# Refuses build settings that cannot go into the program as they are. The updater's CMakeLists.txt
# includes it; its test runs it alone (cmake -DTOLLWICK_<setting>=<value> -P).

# Every setting becomes a C string literal.
foreach(setting VERSION MANIFEST_URL HELP_URL REPORTING_HOST REPORTING_PROJECT REPORTING_KEY)
  if(TOLLWICK_${setting} MATCHES "[\"\\\\]")
    message(FATAL_ERROR "TOLLWICK_${setting} may not hold a double quote or a backslash")
  endif()
endforeach()

# The program turns the help address into wide text with a conversion that trusts its input to be
# whole UTF-8 sequences; a web address needs no more than ASCII.
string(ASCII 1 _first_ascii)
string(ASCII 127 _last_ascii)
if(TOLLWICK_HELP_URL MATCHES "[^${_first_ascii}-${_last_ascii}]")
  message(FATAL_ERROR "TOLLWICK_HELP_URL must be ASCII; write any other character "
                      "percent-encoded (é as %C3%A9): ${TOLLWICK_HELP_URL}")
endif()
