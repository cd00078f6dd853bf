#pragma once
// Building the version record from build settings; GetMetadata keeps the process's one record.
#include <string>
#include <utility>

#include "common/app/build_info.h"
#include "common/app/version.h"
#include "common/io/io.h"

namespace common::app {

// A record with RunningSince `now`, BuildSHA and CompiledOn from `build`, and the version text
// read into it (member names matched without regard to letter case). A build time that does not
// parse is reported on `diagnostics` with a line break and replaced by `now`. Returns the record as
// far as it was read and the reader's error.
std::pair<Metadata, Error> newMetadata(const BuildSettings& build, Time now, common::io::Writer& diagnostics);

// The report of `metadata`.
Version newVersion(const Metadata& metadata);

// The compact JSON text of `version`: no white space, "<", ">" and "&" escaped, no line break.
std::pair<std::string, Error> encodeVersion(const Version& version);

}  // namespace common::app
