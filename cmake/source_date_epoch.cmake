# Included by the scripts of a release build (cmake -P): unless the caller set SOURCE_DATE_EPOCH,
# sets it to the commit time of the checkout in SOURCE_DIR, so that the times a release records
# (the build time, the manual page's date, the package's file times) are the commit's and two
# builds of one commit are alike. Outside a git checkout nothing is set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE ss_git_result
                  OUTPUT_VARIABLE ss_commit_time
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(ss_git_result EQUAL 0 AND ss_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${ss_commit_time}")
  endif()
endif()
