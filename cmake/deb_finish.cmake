# Run by CPack after it made the .deb files (CPACK_POST_BUILD_SCRIPTS): adds the Built-Using field,
# which CPack cannot write, and assembles each package anew with dpkg-deb, every file dated
# SOURCE_DATE_EPOCH (the commit's unless the caller set it), so that one commit gives one package
# whenever and wherever it is built.
set(SOURCE_DIR "${CPACK_SS_SOURCE_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/control" control)
  string(REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_SS_BUILT_USING}\nDescription:" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${tree}" -exec touch --no-dereference "--date=@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
