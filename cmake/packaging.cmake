# Installation layout and Debian package of the device binary. Only the static Release build ships:
# the others link shared libraries the package does not declare.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR SS_SANITIZE)
  return()
endif()

set(ss_package systemstate-agent-plugin)
set(ss_doc share/doc/${ss_package})
install(TARGETS systemstate_agent_plugin RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/examples/systemstate_agent_plugin_cfg.json
        DESTINATION share/systemstate_agent_plugin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${ss_doc})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${ss_package})

# The binary ships stripped: frames of coded errors resolve from the table inside it, which
# stripping keeps, so the device needs no debug information. Developers keep the unstripped binary
# of the build tree. The manual page is made from the built program's help (cmake/manpage.cmake);
# it and the changelog are compressed as Debian ships them, without name and time in the header.
install(CODE "set(ss_strip \"${CMAKE_STRIP}\")
  set(ss_program \"$<TARGET_FILE:systemstate_agent_plugin>\")
  set(ss_emulator \"${CMAKE_CROSSCOMPILING_EMULATOR}\")
  set(ss_source \"${PROJECT_SOURCE_DIR}\")
  set(ss_page \"${CMAKE_BINARY_DIR}/systemstate_agent_plugin.1\")
  set(ss_doc \"${ss_doc}\")")
install(CODE [[
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  execute_process(COMMAND ${ss_strip} --strip-all "${root}/bin/systemstate_agent_plugin" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${ss_program}" "-DEMULATOR=${ss_emulator}"
                          "-DTEMPLATE=${ss_source}/packaging/systemstate_agent_plugin.1.in"
                          "-DSOURCE_DIR=${ss_source}" "-DOUTPUT=${ss_page}"
                          -P "${ss_source}/cmake/manpage.cmake" COMMAND_ERROR_IS_FATAL ANY)
  file(MAKE_DIRECTORY "${root}/share/man/man1")
  execute_process(COMMAND gzip -9n -c "${ss_page}" OUTPUT_FILE "${root}/share/man/man1/systemstate_agent_plugin.1.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9n -c "${ss_source}/packaging/changelog" OUTPUT_FILE "${root}/${ss_doc}/changelog.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
]])

# Package metadata comes from the product's own files: the version record the binary embeds, whose
# version the changelog's latest entry must name.
file(READ ${PROJECT_SOURCE_DIR}/versioninfo.json version_info)
string(JSON CPACK_PACKAGE_VERSION GET "${version_info}" StringFileInfo ProductVersion)
string(JSON CPACK_PACKAGE_DESCRIPTION_SUMMARY GET "${version_info}" StringFileInfo FileDescription)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${ss_package} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not version ${CPACK_PACKAGE_VERSION} "
                      "of versioninfo.json: ${changelog_head}")
endif()
set(CPACK_PACKAGE_CONTACT "Orvanta Agent Plugins <agent-plugins@orvanta.example>")

if(CMAKE_CROSSCOMPILING)
  set(ss_build_text "This build is for 32-bit ARM devices (armhf): one static binary that needs
no shared library.")
else()
  set(ss_build_text "This build runs on the 64-bit x86 machines where the plugin is developed
and tested: one static binary that needs no shared library.")
endif()
set(CPACK_PACKAGE_DESCRIPTION "The host agent starts the plugin once per request with two paths
(configuration file, log file), writes one HTTP request to its standard
input and reads one HTTP response from its standard output. The plugin
reports the last boot time, the login sessions open now, the last
logged-on user and the uptime as JSON when they change, answers an uptime
route and merges configuration updates into its file.

${ss_build_text}")

set(CPACK_GENERATOR DEB)
# Debian package names allow no underscore.
set(CPACK_DEBIAN_PACKAGE_NAME ${ss_package})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
# Static binary: no dependencies. Without cross-compiling, CPack asks dpkg for the host's architecture.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/built_using.cmake)
ss_built_using(CPACK_SS_BUILT_USING)
set(CPACK_SS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_finish.cmake)
include(CPack)
