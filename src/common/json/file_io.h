#pragma once
// Whole-file reads and atomic replacement of files, with errors reading "op path: text".
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::json {

// The whole content of the file at `path`, or a common::io::PathError ("open" or "read").
std::pair<std::string, common::exception::Error> ReadWholeFile(const std::string& path);

// A new file that takes the place of `path` only when committed: the text goes to a temporary
// file beside it, which is removed unless Commit succeeds. Readers of `path` see the old file or
// the new one, never a part.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path) : path_(std::move(path)), target_(path_) {}
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Creates the temporary file ".<name>.tmp" beside the target, exclusively, after removing
  // whatever a killed writer left under that name, with the permission bits of the existing file,
  // or 0666 less the file-creation mask. Fails, creating nothing, when the path is a directory or
  // an existing file that may not be written.
  // REQUIRES: the caller holds the target's lock, so that no other writer uses the same name.
  common::exception::Error Create();
  // Appends `data` to the temporary file.
  common::exception::Error Write(std::string_view data);
  // Flushes the temporary file to the disk and renames it over the target. `renameFailed` tells
  // a failed replacement apart from a failed flush.
  common::exception::Error Commit(bool& renameFailed);

 private:
  std::string path_;    // as given, for error messages
  std::string target_;  // the file replaced: `path_` with a symbolic link resolved
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace common::json
