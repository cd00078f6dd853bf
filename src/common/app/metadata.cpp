/*
 * Turns the build settings into the version record, the record into the version report, and the
 * report into JSON text.
 */
#include "common/app/metadata.h"

#include <string>

#include "common/app/build_time.h"
#include "common/json/deserializer.h"
#include "common/json/value.h"

namespace common::app {

std::pair<Metadata, Error> newMetadata(const BuildSettings& build, Time now,
                                       common::io::Writer& diagnostics) {
  auto [compiledOn, timeErr] = ParseRFC1123Z(build.BuildTime);
  if (timeErr) {
    diagnostics.Write(timeErr->Error() + "\n");
    compiledOn = now;
  }
  Metadata metadata;
  metadata.RunningSince = now;
  metadata.BuildSHA = std::string(build.BuildCommitSHA);
  metadata.CompiledOn = compiledOn;
  auto text = common::io::StringReader(std::string(build.VersionText));
  // The version text is read after the fields above are set, so members of it named in Metadata's
  // field list replace those values.
  Error err = common::json::Deserialize(&metadata, *text);
  return {std::move(metadata), err};
}

Version newVersion(const Metadata& metadata) {
  Version v;
  v.Name = metadata.StringFileInfo.Filename;
  // Four numbers joined by dots; the report's ProductVersion comes from the string info instead.
  v.FileVersion = metadata.FixedFileInfo.FileVersion.String();
  v.ProductVersion = metadata.StringFileInfo.ProductVersion;
  v.BuildSHA = metadata.BuildSHA;
  v.CompiledOn = metadata.CompiledOn;
  v.RunningSince = metadata.RunningSince;
  return v;
}

std::pair<std::string, Error> encodeVersion(const Version& version) {
  return common::json::Encode(version, common::json::Layout::kCompact, true);
}

}  // namespace common::app
