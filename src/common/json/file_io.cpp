#include "common/json/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "common/io/io.h"
#include "common/io/unique_fd.h"

namespace common::json {

using common::exception::Error;
using common::io::PathError;
using common::io::UniqueFd;

namespace {

Error OsError(const char* op, const std::string& path, int err) {
  return std::make_shared<PathError>(op, path, err);
}

}  // namespace

std::pair<std::string, Error> ReadWholeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {std::string(), OsError("open", path, errno)};
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {std::move(out), OsError("read", path, errno)};
    }
    if (got == 0) return {std::move(out), nullptr};
    out.append(buf, static_cast<std::size_t>(got));
  }
}

Error FileReplacement::Create() {
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists) {
    // The file used to be rewritten in place: keep writing through a symbolic link, and refuse a
    // directory or a file that may not be written.
    if (S_ISDIR(st.st_mode)) return OsError("open", path_, EISDIR);
    if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) return OsError("open", path_, errno);
    char resolved[PATH_MAX];
    if (::realpath(path_.c_str(), resolved) != nullptr) target_ = resolved;
  }
  const std::size_t slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // One temporary name per target. Writers hold the target's lock, so a file already there was
  // left by a writer that was killed: it is removed, never opened or followed, and a writer killed
  // again leaves no more than this one file behind.
  std::string temp = dir + "." + base + ".tmp";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return OsError("open", path_, errno);
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return OsError("open", path_, errno);
  temp_ = std::move(temp);
  if (exists && ::fchmod(fd_, st.st_mode & 07777) != 0) return OsError("chmod", path_, errno);
  return nullptr;
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

Error FileReplacement::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd_, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return OsError("write", path_, errno);
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return nullptr;
}

Error FileReplacement::Commit(bool& renameFailed) {
  renameFailed = false;
  if (::fsync(fd_) != 0) return OsError("sync", path_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return OsError("close", path_, errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    renameFailed = true;
    return OsError("rename", path_, errno);
  }
  committed_ = true;
  // Make the new directory entry itself durable; the file is in place either way.
  const std::size_t slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd) ::fsync(dirFd.get());
  return nullptr;
}

}  // namespace common::json
