# Installation layout and Debian package of the device binary. Only the static Release build ships:
# the others link shared libraries the package does not declare.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR SS_SANITIZE)
  return()
endif()

install(TARGETS systemstate_agent_plugin RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/examples/systemstate_agent_plugin_cfg.json
        DESTINATION share/systemstate_agent_plugin)

# The binary ships stripped: frames of coded errors resolve from the table inside it, which
# stripping keeps, so the device needs no debug information. Developers keep the unstripped binary
# of the build tree.
install(CODE "set(ss_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/systemstate_agent_plugin")
  execute_process(COMMAND ${ss_strip} --strip-all "${bin}" COMMAND_ERROR_IS_FATAL ANY)
]])

# Package metadata comes from the product's own files: the version record the binary embeds and the
# README's opening paragraph.
file(READ ${PROJECT_SOURCE_DIR}/versioninfo.json version_info)
string(JSON CPACK_PACKAGE_VERSION GET "${version_info}" StringFileInfo ProductVersion)
string(JSON CPACK_PACKAGE_CONTACT GET "${version_info}" StringFileInfo ProductName)
string(JSON CPACK_PACKAGE_DESCRIPTION_SUMMARY GET "${version_info}" StringFileInfo FileDescription)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REGEX MATCH "\n\n([^\n]+\n)+" readme_intro "${readme}")
string(STRIP "${readme_intro}" CPACK_PACKAGE_DESCRIPTION)

set(CPACK_GENERATOR DEB)
# Debian package names allow no underscore.
set(CPACK_DEBIAN_PACKAGE_NAME systemstate-agent-plugin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
# Static binary: no dependencies. Without cross-compiling, CPack asks dpkg for the host's architecture.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
endif()
include(CPack)
