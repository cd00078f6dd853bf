# The 32-bit device binary is linked through cmake/time64_link_check.sh, which fails the link when an
# object outside the C library references a C library function with 32-bit time. The references it
# found are listed in time32_references.txt beside the binary.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set_property(TARGET systemstate_agent_plugin PROPERTY RULE_LAUNCH_LINK
    "${PROJECT_SOURCE_DIR}/cmake/time64_link_check.sh ${CMAKE_BINARY_DIR}/src/main/time32_references.txt --")
endif()
