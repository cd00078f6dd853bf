#pragma once
// The settings fixed when the program is built, embedded by a generated source.
#include <string_view>

namespace common::app {

struct BuildSettings {
  // The version record as a JSON object (versioninfo.json).
  std::string_view VersionText;
  // The build time, "Mon, 02 Jan 2006 15:04:05 -0700" layout.
  std::string_view BuildTime;
  // The commit the program was built from; empty when the build had none.
  std::string_view BuildCommitSHA;
};

// The settings of this build.
const BuildSettings& EmbeddedBuild();

}  // namespace common::app
