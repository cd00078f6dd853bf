#pragma once
// Exclusive advisory locks between plugin processes, held on a lock file beside the locked file.
#include <chrono>
#include <string>
#include <utility>

#include "common/exception/error.h"

namespace config {

// Longest wait for a lock. Plugin processes hold one for a read and a write of a small file;
// anything longer is a stuck or hostile holder, and the agent must get an answer.
inline constexpr std::chrono::seconds kLockWait{10};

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

  // Waits up to kLockWait until the lock on `path` is free and takes it, creating the file (0600)
  // when missing; the file is opened as common::io::OpenStateFile allows. Fails with the
  // operating-system error ("open" or "lock" and the path), "timed out waiting for ..." when the
  // wait ran out.
  static std::pair<FileLock, common::exception::Error> Acquire(const std::string& path);

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Whether `err`, or the error inside a coded `err`, is the end of a wait for a lock.
bool LockTimedOut(const common::exception::Error& err);

}  // namespace config
