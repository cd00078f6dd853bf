# Initial cache of the fuzzing build: `cmake -C fuzz/configure.cmake -S . -B build/fuzz`.
# The whole tree is compiled with the fuzzer's coverage instrumentation and the address and
# undefined-behaviour sanitizers, so that libFuzzer is guided through the libraries, not only
# through the thin targets; a sanitizer report of undefined behaviour stops the run like a crash.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
set(SS_FUZZ ON CACHE BOOL "")
set(SS_TESTS OFF CACHE BOOL "")
set(SS_SANITIZE OFF CACHE BOOL "")

set(fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
# The shared warning list names GCC-only warnings.
string(APPEND fuzz_flags " -Wno-unknown-warning-option")
set(CMAKE_C_FLAGS "${fuzz_flags}" CACHE STRING "")
# clang 14 with libstdc++ 12 lacks std::source_location, which the logger uses.
set(CMAKE_CXX_FLAGS "${fuzz_flags} -include ${CMAKE_CURRENT_LIST_DIR}/compat/source_location.h" CACHE STRING "")
# Optimised enough for a useful number of executions per second, with full debug information for
# the stacks of findings.
set(CMAKE_C_FLAGS_DEBUG "-O1 -g" CACHE STRING "")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g" CACHE STRING "")
