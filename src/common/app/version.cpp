#include "common/app/version.h"

#include <unistd.h>

#include "common/app/build_info.h"
#include "common/app/metadata.h"

namespace common::app {

std::string SymanticVersion::String() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch) + "." +
         std::to_string(Build);
}

std::pair<Metadata, Error> GetMetadata() {
  // Built once; the read error stays with the record so that every caller sees the failure.
  static const std::pair<Metadata, Error> built = [] {
    // A diagnostic on standard output would precede the response the host agent reads there.
    auto diagnostics = common::io::FdWriter(STDERR_FILENO);
    return newMetadata(EmbeddedBuild(), Time::Now(), *diagnostics);
  }();
  return built;
}

std::pair<Version, Error> CreateVersion() {
  auto [metadata, err] = GetMetadata();
  if (err) return {Version{}, err};
  return {newVersion(metadata), nullptr};
}

Error WriteVersion(common::io::Writer& writer) {
  auto [version, err] = CreateVersion();
  if (err) return err;
  auto [text, encodeErr] = encodeVersion(version);
  if (encodeErr) return encodeErr;
  return writer.Write(text);
}

}  // namespace common::app
