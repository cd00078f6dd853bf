#pragma once
// Exclusive advisory locks between plugin processes, held on a lock file beside the locked file.
#include <string>
#include <utility>

#include "common/exception/error.h"

namespace config {

// An exclusive lock on a lock file, held until the object is destroyed. Not reentrant: a second
// lock on the same file waits, also in the same process.
class FileLock {
 public:
  FileLock() = default;  // holds nothing
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool Held() const { return fd_ >= 0; }

  // Waits until the lock on `path` is free and takes it, creating the file when missing.
  // Fails with the operating-system error ("open" or "flock" and the path).
  static std::pair<FileLock, common::exception::Error> Acquire(const std::string& path);

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace config
