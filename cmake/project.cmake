# Shared warnings, sanitizers, static linking, external libraries and the test helper; the module
# helper is in modules.cmake.

add_library(ss_warnings INTERFACE)
# -Wrestrict: GCC 12 reports false positives inside std::string at -O2 (GCC bug 105329).
# -Wpsabi: notes on ARM about an ABI change of GCC 7.1, which concerns no interface of ours.
target_compile_options(ss_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-restrict -Wno-psabi)
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

if(SS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Release binaries need no shared library at run time, on the device and on the host alike. On the
# host as a static PIE: a plain static x86 binary sorts every frame description entry on its first
# unwind, a static PIE finds them through the sorted header. ARM unwinds through its own sorted
# index, and its cross C library has no static PIE start file.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT SS_SANITIZE)
  if(CMAKE_CROSSCOMPILING)
    add_link_options(-static)
  else()
    # Its relative relocations packed (DT_RELR): the start-up code reads a few KiB instead of 150.
    add_link_options(-static-pie -Wl,--pack-dyn-relocs=relr)
  endif()
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  # Code is placed in the order of cmake/link_order.txt (scripts/link_order.sh), functions the
  # answers run first: an answer then maps a few adjacent pages of code, not pages from all over the
  # binary. The list is made from the device binary; the host binary, which spells a fifth of those
  # functions differently (size_t, the C library's own), has its own list from its profiles.
  # Placing single functions takes a section each and LLVM's linker. The cross compiler looks for
  # that linker only beside itself, so it finds it through a folder of the build. The linker is
  # silent about listed functions a binary lacks (test binaries lack most); the plugin's link fails
  # when more than 5 % are missing from it (src/main).
  find_program(SS_LLD NAMES ld.lld REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linker)
  file(CREATE_LINK ${SS_LLD} ${CMAKE_BINARY_DIR}/linker/ld.lld SYMBOLIC)
  add_compile_options(-ffunction-sections)
  if(CMAKE_CROSSCOMPILING)
    set(SS_LINK_ORDER ${PROJECT_SOURCE_DIR}/cmake/link_order.txt)
  else()
    set(SS_LINK_ORDER ${PROJECT_SOURCE_DIR}/cmake/link_order_host.txt)
  endif()
  add_link_options(-B${CMAKE_BINARY_DIR}/linker -fuse-ld=lld -Wl,--symbol-ordering-file=${SS_LINK_ORDER}
                   -Wl,--no-warn-symbol-ordering)
  # A section a function keeps its own lets the linker drop the functions nothing calls (about a
  # twelfth of the device binary: library code the plugin never reaches). The frame table's section
  # stays, as its reader refers to it.
  add_link_options(-Wl,--gc-sections)
endif()

# 64-bit file offsets and inode numbers: without them stat and readdir fail with EOVERFLOW on
# 32-bit ARM for large values. 64-bit time (which needs the former): the devices outlive
# 2038-01-19, when a 32-bit time_t runs out; common/format/time.h asserts it.
add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)

# The frame table is made from the debug information: functions, inlined calls and line tables (level
# 1), and in optimised builds the call sites too (level 2), which let the table keep only the
# positions of calls. None of it ships. Source paths are recorded relative to the project root, and
# the build folder under a fixed name, so that no build machine's folder reaches a binary and two checkouts build alike. The
# build folder is named last: GCC tries the last mapping first, and it may lie inside the sources.
add_compile_options($<IF:$<CONFIG:Release>,-g,-g1> -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

find_package(Threads REQUIRED)
find_path(RE2_INCLUDE_DIR re2/re2.h REQUIRED)
# Static archives first: Release binaries link fully statically.
find_library(RE2_LIBRARY NAMES libre2.a re2 REQUIRED)
add_library(ss_re2 INTERFACE)
target_include_directories(ss_re2 INTERFACE ${RE2_INCLUDE_DIR})
target_link_libraries(ss_re2 INTERFACE ${RE2_LIBRARY} Threads::Threads)

find_library(MD_LIBRARY NAMES libmd.a md REQUIRED)
add_library(ss_md INTERFACE)
target_link_libraries(ss_md INTERFACE ${MD_LIBRARY})

find_package(ZLIB REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/frames.cmake)

if(SS_TESTS)
  find_package(GTest REQUIRED)
endif()

# ss_test(<target> [DEPS <targets>...]): one GoogleTest binary of the *_test.cpp files in the
# current source directory, registered with ctest (run under the emulator when cross-compiling).
function(ss_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} testkit GTest::gmock GTest::gtest_main ss_warnings)
  ss_frame_table(${name})
  add_test(NAME ${name} COMMAND ${name})
endfunction()
