#include "config/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "common/exception/exception.h"
#include "common/format/clock.h"
#include "common/io/io.h"
#include "common/io/state_file.h"

namespace config {

using common::exception::Error;

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

std::pair<FileLock, Error> FileLock::Acquire(const std::string& path) {
  auto [at, err] = common::io::ResolveStatePath(path, "open");
  if (err) return {FileLock(), err};
  // The lock file is never removed: a process that opened it before a removal would lock a file
  // that others no longer see.
  auto [fd, openErr] = common::io::OpenStateFile(at, O_RDWR | O_CREAT, 0600);
  if (openErr) return {FileLock(), openErr};
  // Polled rather than waited for in the kernel, so that the wait has an end without signals.
  const auto deadline = common::format::MonotonicNow() + kLockWait;
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK)
      return {FileLock(), std::make_shared<common::io::PathError>("lock", path, errno)};
    if (common::format::MonotonicNow() >= deadline) {
      return {FileLock(),
              std::make_shared<common::io::PathError>("lock", path, ETIMEDOUT,
                                                      "timed out waiting for another process to release it")};
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return {FileLock(fd.release()), nullptr};
}

bool LockTimedOut(const Error& err) {
  const auto coded = common::exception::AsException(err);
  return common::io::ErrnoOf(coded ? coded->GetInnerError() : err) == ETIMEDOUT;
}

}  // namespace config
