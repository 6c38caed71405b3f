# Imported targets for the third-party libraries, the same names in both builds:
#   dep::gtest dep::jsoncpp dep::sodium dep::utfcpp dep::date dep::curl_headers
# and, natively only, dep::benchmark for the benchmarks.
# The native build takes Debian's -dev packages; the win32 build takes the libraries that
# scripts/bootstrap cross-built into its cache, and copies of the header-only folders, so the
# cross compiler never sees the host's whole /usr/include.

if(DEFINED ENV{XDG_CACHE_HOME})
  set(_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(_cache "$ENV{HOME}/.cache")
endif()
set(TOLLWICK_DEPS_PREFIX "${_cache}/tollwick-deps/current"
    CACHE PATH "Prefix of the cross-built dependencies (scripts/bootstrap makes it)")

# Header folders copied into the build tree for the cross compiler.
set(_xinclude "${CMAKE_BINARY_DIR}/xinclude")
function(_copy_headers from to)
  if(NOT EXISTS "${from}")
    message(FATAL_ERROR "${from} is missing; run scripts/bootstrap")
  endif()
  file(COPY "${from}" DESTINATION "${_xinclude}/${to}")
endfunction()

add_library(dep::utfcpp INTERFACE IMPORTED GLOBAL)
add_library(dep::date INTERFACE IMPORTED GLOBAL)
add_library(dep::curl_headers INTERFACE IMPORTED GLOBAL)

if(WIN32)
  _copy_headers(/usr/include/utf8cpp .)
  _copy_headers(/usr/include/date .)
  # libcurl's headers sit in the host's multiarch folder; they hold no host-specific types.
  file(GLOB _curl_dirs /usr/include/curl /usr/include/*/curl)
  list(GET _curl_dirs 0 _curl_dir)
  _copy_headers("${_curl_dir}" .)
  target_include_directories(dep::utfcpp INTERFACE "${_xinclude}/utf8cpp")
  target_include_directories(dep::date INTERFACE "${_xinclude}")
  target_include_directories(dep::curl_headers INTERFACE "${_xinclude}")
  target_compile_definitions(dep::curl_headers INTERFACE CURL_STATICLIB)

  set(_p "${TOLLWICK_DEPS_PREFIX}")
  if(NOT EXISTS "${_p}/lib/libjsoncpp.a")
    message(FATAL_ERROR "cross-built dependencies not found under ${_p}; run scripts/bootstrap")
  endif()
  add_library(dep::jsoncpp STATIC IMPORTED GLOBAL)
  set_target_properties(dep::jsoncpp PROPERTIES IMPORTED_LOCATION "${_p}/lib/libjsoncpp.a"
                                                INTERFACE_INCLUDE_DIRECTORIES "${_p}/include")
  add_library(dep::sodium STATIC IMPORTED GLOBAL)
  set_target_properties(dep::sodium PROPERTIES IMPORTED_LOCATION "${_p}/lib/libsodium.a"
                                               INTERFACE_INCLUDE_DIRECTORIES "${_p}/include"
                                               INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
  add_library(dep::gtest_lib STATIC IMPORTED GLOBAL)
  set_target_properties(dep::gtest_lib PROPERTIES IMPORTED_LOCATION "${_p}/lib/libgtest.a"
                                                  INTERFACE_INCLUDE_DIRECTORIES "${_p}/include")
  add_library(dep::gmock_lib STATIC IMPORTED GLOBAL)
  set_target_properties(dep::gmock_lib PROPERTIES IMPORTED_LOCATION "${_p}/lib/libgmock.a")
  add_library(dep::gtest_main_lib STATIC IMPORTED GLOBAL)
  set_target_properties(dep::gtest_main_lib PROPERTIES IMPORTED_LOCATION "${_p}/lib/libgtest_main.a")
  add_library(dep::gtest INTERFACE IMPORTED GLOBAL)
  target_link_libraries(dep::gtest INTERFACE dep::gtest_main_lib dep::gmock_lib dep::gtest_lib)
else()
  target_include_directories(dep::utfcpp INTERFACE /usr/include/utf8cpp)
  find_package(GTest REQUIRED)
  add_library(dep::gtest INTERFACE IMPORTED GLOBAL)
  target_link_libraries(dep::gtest INTERFACE GTest::gtest_main GTest::gmock)
  find_package(jsoncpp REQUIRED)
  add_library(dep::jsoncpp INTERFACE IMPORTED GLOBAL)
  target_link_libraries(dep::jsoncpp INTERFACE jsoncpp_lib)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(dep::sodium INTERFACE IMPORTED GLOBAL)
  target_link_libraries(dep::sodium INTERFACE PkgConfig::SODIUM)
  find_package(CURL REQUIRED)
  target_include_directories(dep::curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
  find_package(benchmark REQUIRED)
  add_library(dep::benchmark INTERFACE IMPORTED GLOBAL)
  target_link_libraries(dep::benchmark INTERFACE benchmark::benchmark)
endif()
