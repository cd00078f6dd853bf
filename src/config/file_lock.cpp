#include "config/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/io/io.h"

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
  // The lock file is never removed: a process that opened it before a removal would lock a file
  // that others no longer see.
  FileLock lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!lock.Held()) return {FileLock(), std::make_shared<common::io::PathError>("open", path, errno)};
  while (::flock(lock.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return {FileLock(), std::make_shared<common::io::PathError>("flock", path, errno)};
  }
  return {std::move(lock), nullptr};
}

}  // namespace config
