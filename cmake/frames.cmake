# The frame table: after each link, a host tool reads the executable's debug information and symbol
# table and writes function names, source files and lines into a section the executable reserves
# (src/common/exception/frame_table.h), so that frames resolve without any debug file at run time.
# The tool is built for the build machine, also when cross-compiling.
find_program(SS_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(SS_FRAME_TABLE_TOOL ${CMAKE_BINARY_DIR}/frame_table_tool)
file(GLOB ss_frame_table_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/frame_table/*.cpp)
file(GLOB ss_frame_table_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/frame_table/*.h)
add_custom_command(
  OUTPUT ${SS_FRAME_TABLE_TOOL}
  COMMAND ${SS_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR}/src -o ${SS_FRAME_TABLE_TOOL} ${ss_frame_table_sources} -ldw -lelf
  DEPENDS ${ss_frame_table_sources} ${ss_frame_table_headers} ${PROJECT_SOURCE_DIR}/src/common/exception/frame_table_format.h
  COMMENT "Building the frame table tool for the build machine"
  VERBATIM)
add_custom_target(ss_frame_table_tool DEPENDS ${SS_FRAME_TABLE_TOOL})

# The check of a written table against LLVM's symbolizer (tests/common/exception), built for the
# build machine with the table's own reader.
if(SS_TESTS)
  find_program(SS_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-14 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(SS_FRAME_CHECK_TOOL ${CMAKE_BINARY_DIR}/frame_check_tool)
  # Names are demangled as the table tool demangles them.
  set(ss_frame_check_sources ${PROJECT_SOURCE_DIR}/tools/frame_check/main.cpp
                             ${PROJECT_SOURCE_DIR}/src/common/exception/frame_table.cpp
                             ${PROJECT_SOURCE_DIR}/tools/frame_table/names.cpp)
  add_custom_command(
    OUTPUT ${SS_FRAME_CHECK_TOOL}
    COMMAND ${SS_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/tools -o ${SS_FRAME_CHECK_TOOL} ${ss_frame_check_sources} -ldw -lelf
    DEPENDS ${ss_frame_check_sources} ${PROJECT_SOURCE_DIR}/tools/frame_table/names.h
            ${PROJECT_SOURCE_DIR}/src/common/exception/frame_table.h
            ${PROJECT_SOURCE_DIR}/src/common/exception/frame_table_format.h
    COMMENT "Building the frame table check for the build machine"
    VERBATIM)
  add_custom_target(ss_frame_check_tool ALL DEPENDS ${SS_FRAME_CHECK_TOOL})
endif()

# Space the executables reserve for their table; the tool fails the link when a table outgrows it.
# The device binary's table takes about 0.81 MiB, of which the whole inline chains take 0.21; the
# installed device tree stays within 3 MiB. The host's 64-bit code and unoptimised test binaries
# take more.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CROSSCOMPILING)
  set(SS_FRAME_TABLE_BYTES 880640 CACHE STRING "Bytes reserved for the frame table")
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(SS_FRAME_TABLE_BYTES 1179648 CACHE STRING "Bytes reserved for the frame table")
else()
  set(SS_FRAME_TABLE_BYTES 4194304 CACHE STRING "Bytes reserved for the frame table")
endif()

# ss_frame_table(<executable>): fills the executable's frame table after each link.
function(ss_frame_table target)
  add_dependencies(${target} ss_frame_table_tool)
  # Relinked when the tool changes, so that no table is left from an older tool.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SS_FRAME_TABLE_TOOL})
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${SS_FRAME_TABLE_TOOL} $<TARGET_FILE:${target}> VERBATIM)
endfunction()
