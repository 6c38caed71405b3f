# tollwick_build_stamp(<target> OUTPUT <header> SETTINGS <file>)
# Makes <target>, which brings the build stamp header (the commit of the source tree and the
# build time, see WriteBuildStamp.cmake) up to date at every build. SETTINGS names the file of
# the other build facts, made at configure time. Add <target> to the dependencies of the target
# whose source includes the header.
function(tollwick_build_stamp target)
  cmake_parse_arguments(S "" "OUTPUT;SETTINGS" "" ${ARGN})
  add_custom_target(${target}
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DSETTINGS=${S_SETTINGS}"
            "-DOUTPUT=${S_OUTPUT}" -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteBuildStamp.cmake"
    BYPRODUCTS "${S_OUTPUT}"
    COMMENT "Bringing the build stamp up to date"
    VERBATIM)
endfunction()
