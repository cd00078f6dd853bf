#pragma once
// Whole-file reads and atomic replacement of files, with errors reading "op path: text". Both go
// through the state-file door (common/io/state_file.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/io/state_file.h"
#include "common/io/unique_fd.h"

namespace common::json {

// Largest file read: configuration and checksum files are a few hundred bytes.
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// The whole content of the file at `path`, or a common::io::PathError ("open" or "read"); a file
// larger than kMaxFileBytes is not read.
std::pair<std::string, common::exception::Error> ReadWholeFile(const std::string& path);

// A new file that takes the place of `path` only when committed: the text goes to a temporary
// file beside it, which is removed unless Commit succeeds. Readers of `path` see the old file or
// the new one, never a part.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path) : path_(std::move(path)) {}
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Creates the temporary file ".<name>.tmp" beside the target, exclusively, after removing
  // whatever a killed writer left under that name, with the permission bits of the existing file,
  // or 0666 less the file-creation mask. A symbolic link at `path` is followed only as
  // common::io::ResolveStatePath allows. Fails, creating nothing, when something other than a
  // regular file is there or an existing file may not be written.
  // REQUIRES: the caller holds the target's lock, so that no other writer uses the same name.
  common::exception::Error Create();
  // Appends `data` to the temporary file.
  common::exception::Error Write(std::string_view data);
  // Flushes the temporary file to the disk and renames it over the target. `renameFailed` tells
  // a failed replacement apart from a failed flush.
  common::exception::Error Commit(bool& renameFailed);

 private:
  std::string path_;              // as given, for error messages
  common::io::StatePath target_;  // the file replaced, with a trusted symbolic link resolved
  std::string temp_;              // name of the temporary file in the target's folder
  common::io::UniqueFd fd_;
  bool committed_ = false;
};

}  // namespace common::json
