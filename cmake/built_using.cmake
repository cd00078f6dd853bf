# ss_built_using(<var>): the package's Built-Using field, the Debian source packages whose code the
# static binary carries, each with the version built against: the C library, the C++ library and
# GCC's runtime, zlib, RE2, libmd, and the header-only Boost and nlohmann/json. Each is found by a
# file of its own; a cross toolchain's package names the true source in its own Built-Using.
function(ss_built_using out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a OUTPUT_VARIABLE libc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a OUTPUT_VARIABLE libstdcxx
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(SS_BOOST_HEADER boost/version.hpp REQUIRED)
  find_file(SS_JSON_HEADER nlohmann/json.hpp REQUIRED)
  string(REGEX MATCH "^[0-9]+" gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
  # <file> <source name in a cross package's Built-Using, or - where the package is no cross one>
  set(components "${libc}" glibc "${libstdcxx}" gcc-${gcc_major} "${ZLIB_LIBRARY_RELEASE}" -
                 "${RE2_LIBRARY}" - "${MD_LIBRARY}" - "${SS_BOOST_HEADER}" - "${SS_JSON_HEADER}" -)
  set(sources "")
  while(components)
    list(POP_FRONT components file cross_name)
    file(REAL_PATH "${file}" file)
    execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE owner RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT owner MATCHES "^([^ ,]+)[,:] ")
      message(FATAL_ERROR "no Debian package holds ${file}, which the binary links")
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})\n\${Built-Using}"
                            "${CMAKE_MATCH_1}" OUTPUT_VARIABLE fields)
    string(REGEX MATCH "^[^\n]*" source "${fields}")
    if(NOT cross_name STREQUAL "-" AND fields MATCHES "(^|[ ,\n])(${cross_name} \\(= [^)]+\\))")
      set(source "${CMAKE_MATCH_2}")
    endif()
    list(APPEND sources "${source}")
  endwhile()
  list(SORT sources)
  list(REMOVE_DUPLICATES sources)
  list(JOIN sources ", " field)
  set(${out} "${field}" PARENT_SCOPE)
endfunction()
