/*
 * Maps the members of each version type to JSON member names, one field list per type. Each list
 * is built on first use and shared by reference.
 */
#include "common/app/version.h"

namespace common::app {

using common::json::Fields;
using common::json::Member;

// The JSON names are lower case, unlike the member names.
const Fields<SymanticVersion>& JsonFields(const SymanticVersion*) {
  static const Fields<SymanticVersion> fields = {
      Member("major", &SymanticVersion::Major),
      Member("minor", &SymanticVersion::Minor),
      Member("patch", &SymanticVersion::Patch),
      Member("build", &SymanticVersion::Build),
  };
  return fields;
}

const Fields<FixedFileInfo>& JsonFields(const FixedFileInfo*) {
  static const Fields<FixedFileInfo> fields = {
      Member("FileVersion", &FixedFileInfo::FileVersion),
      Member("ProductVersion", &FixedFileInfo::ProductVersion),
      Member("FileType", &FixedFileInfo::FileType),
  };
  return fields;
}

const Fields<StringFileInfo>& JsonFields(const StringFileInfo*) {
  static const Fields<StringFileInfo> fields = {
      Member("FileDescription", &StringFileInfo::Description),
      Member("LegalCopyright", &StringFileInfo::Copyright),
      Member("OriginalFilename", &StringFileInfo::Filename),
      Member("ProductVersion", &StringFileInfo::ProductVersion),
      Member("ProductName", &StringFileInfo::ProductName),
  };
  return fields;
}

const Fields<Metadata>& JsonFields(const Metadata*) {
  // The times and commit are listed too, so they are read from and written to JSON like the
  // version text's parts.
  static const Fields<Metadata> fields = {
      Member("FixedFileInfo", &Metadata::FixedFileInfo), Member("StringFileInfo", &Metadata::StringFileInfo),
      Member("RunningSince", &Metadata::RunningSince),   Member("CompiledOn", &Metadata::CompiledOn),
      Member("BuildSHA", &Metadata::BuildSHA),
  };
  return fields;
}

const Fields<Version>& JsonFields(const Version*) {
  // These names make up the JSON that WriteVersion prints. Renaming one changes that output.
  // "lastModifiedOn" keeps its mixed-case form.
  static const Fields<Version> fields = {
      Member("name", &Version::Name),
      Member("file_version", &Version::FileVersion),
      Member("product_version", &Version::ProductVersion),
      Member("lastModifiedOn", &Version::LastModifiedOn),
      Member("build_sha", &Version::BuildSHA),
      Member("compiled_on", &Version::CompiledOn),
      Member("running_since", &Version::RunningSince),
  };
  return fields;
}

}  // namespace common::app
