# Hardened code on every build type and target, as Debian's own packages are built
# (dpkg-buildflags with hardening=+all), with stack clash probes and the C++ library's checks on
# top. bench/run.sh builds the Release binaries without it too, to show what it costs.
option(SS_HARDEN "Build hardened (stack protector, fortify, stack clash probes, C++ library checks, RELRO)" ON)
if(NOT SS_HARDEN)
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
add_compile_definitions(_GLIBCXX_ASSERTIONS)
# Indirect branch tracking and shadow stack markers exist on x86 only.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro,-z,now)

# Level 3 also checks buffers whose size is known only at run time; the C library falls back to
# level 2 with a warning where the compiler cannot, so the level is chosen by a trial compile.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3 -Werror")
check_cxx_source_compiles([[
#include <cstdio>
#if __USE_FORTIFY_LEVEL != 3
#error level 3 unsupported
#endif
int main() { return 0; }
]] SS_FORTIFY_SOURCE_3)
unset(CMAKE_REQUIRED_FLAGS)
if(SS_FORTIFY_SOURCE_3)
  set(ss_fortify_level 3)
else()
  set(ss_fortify_level 2)
endif()
# The C library checks calls only in optimised code, and warns in every file of a build without.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=${ss_fortify_level}>)
