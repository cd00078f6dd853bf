#pragma once
// The build's version record and the version report that the Version command prints.
#include <cstdint>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"
#include "common/io/io.h"
#include "common/json/fields.h"

namespace common::app {

using common::exception::Error;
using common::format::Time;

// A four-part version number.
struct SymanticVersion {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Patch = 0;
  std::int64_t Build = 0;

  // The four numbers joined by "." ("1.0.753.0").
  std::string String() const;
};

struct FixedFileInfo {
  SymanticVersion FileVersion;
  SymanticVersion ProductVersion;
  std::string FileType;
};

struct StringFileInfo {
  std::string Description;     // the command line's usage line
  std::string Copyright;       // the command line's legal notice
  std::string Filename;        // the command line's name
  std::string ProductVersion;  // the command line's version
  std::string ProductName;     // the category of the Version command
};

// The version record: the embedded version text, the build time and commit, and when this
// process first built the record.
struct Metadata {
  app::FixedFileInfo FixedFileInfo;
  app::StringFileInfo StringFileInfo;
  Time RunningSince;
  Time CompiledOn;
  std::string BuildSHA;
};

// The version report.
struct Version {
  std::string Name;
  std::string FileVersion;
  std::string ProductVersion;
  Time LastModifiedOn;  // never set: the zero time
  std::string BuildSHA;
  Time CompiledOn;
  Time RunningSince;
};

const common::json::Fields<SymanticVersion>& JsonFields(const SymanticVersion*);
const common::json::Fields<FixedFileInfo>& JsonFields(const FixedFileInfo*);
const common::json::Fields<StringFileInfo>& JsonFields(const StringFileInfo*);
const common::json::Fields<Metadata>& JsonFields(const Metadata*);
const common::json::Fields<Version>& JsonFields(const Version*);

// The process's version record, built from the embedded build settings on the first call. When
// the version text could not be read, the record holds what was read and every call returns that
// error beside it.
std::pair<Metadata, Error> GetMetadata();

// The report of GetMetadata's record; an empty report and GetMetadata's error when it failed.
std::pair<Version, Error> CreateVersion();

// Writes the report as compact JSON ("<", ">" and "&" escaped, no final line break) in one write.
// Returns CreateVersion's error, writing nothing, or the write error.
Error WriteVersion(common::io::Writer& writer);

}  // namespace common::app
