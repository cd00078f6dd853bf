# Writes the generated source that embeds the build settings: the version text (VERSION_FILE), the
# build time in the "Mon, 02 Jan 2006 15:04:05 -0700" layout and the commit of SOURCE_DIR.
# Run with cmake -P at every build; OUTPUT is rewritten only when its text changes.
# SOURCE_DATE_EPOCH, when set, fixes the build time (reproducible builds); RELEASE builds set it
# to the commit's time when the caller did not.

file(READ "${VERSION_FILE}" version_text)
string(JSON version_type ERROR_VARIABLE json_error TYPE "${version_text}")
if(json_error OR NOT version_type STREQUAL "OBJECT")
  message(FATAL_ERROR "${VERSION_FILE} does not hold one JSON object: ${json_error}")
endif()
file(READ "${VERSION_FILE}" version_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\"\\\\x\\1\"" version_bytes "${version_hex}")

if(RELEASE)
  include("${SOURCE_DIR}/cmake/source_date_epoch.cmake")
endif()
string(TIMESTAMP build_time "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(commit "")
execute_process(COMMAND git rev-parse HEAD
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE git_result
                OUTPUT_VARIABLE git_output
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(git_result EQUAL 0 AND git_output MATCHES "^[0-9a-f]+$")
  set(commit "${git_output}")
endif()

set(text "// Generated at build time by embed_version.cmake; not to be edited.
#include \"common/app/build_info.h\"

namespace common::app {
namespace {

// versioninfo.json, byte for byte.
constexpr char kVersionText[] = \"\"${version_bytes};

}  // namespace

const BuildSettings& EmbeddedBuild() {
  static const BuildSettings settings{std::string_view(kVersionText, sizeof kVersionText - 1),
                                      \"${build_time}\", \"${commit}\"};
  return settings;
}

}  // namespace common::app
")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
