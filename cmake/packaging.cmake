# Installation layout and Debian package of the device binary. Only the static Release build ships:
# the others link shared libraries the package does not declare.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR SS_SANITIZE)
  return()
endif()

install(TARGETS systemstate_agent_plugin RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/examples/systemstate_agent_plugin_cfg.json
        DESTINATION share/systemstate_agent_plugin)

# The binary ships stripped; its debug information goes to bin/.debug/, one of the places where
# libbacktrace follows the .gnu_debuglink, so coded errors keep function names and source lines.
# Unlike /usr/lib/debug/<binary's directory>, it stays found wherever the tree is installed or
# unpacked.
install(CODE "set(ss_objcopy \"${CMAKE_OBJCOPY}\")\nset(ss_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/systemstate_agent_plugin")
  set(dbg "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/.debug/systemstate_agent_plugin.debug")
  message(STATUS "Splitting debug information: ${dbg}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/.debug")
  execute_process(COMMAND ${ss_objcopy} --only-keep-debug "${bin}" "${dbg}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${ss_strip} --strip-all "${bin}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${ss_objcopy} "--add-gnu-debuglink=${dbg}" "${bin}" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${dbg}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${dbg}")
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
