#include "common/json/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/io/io.h"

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
  return common::io::ReadStateFile(path, kMaxFileBytes);
}

Error FileReplacement::Create() {
  auto [target, err] = common::io::ResolveStatePath(path_, "open");
  if (err) return err;
  const int dir = target.dir.get();
  struct stat st {};
  const bool exists = ::fstatat(dir, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (Error notRegular = common::io::NotRegularFile(path_, st)) return notRegular;
    if (::faccessat(dir, target.name.c_str(), W_OK, AT_EACCESS) != 0) return OsError("open", path_, errno);
  }
  // One temporary name per target. Writers hold the target's lock, so a file already there was
  // left by a writer that was killed: it is removed, never opened or followed, and a writer killed
  // again leaves no more than this one file behind.
  std::string temp = "." + target.name + ".tmp";
  if (::unlinkat(dir, temp.c_str(), 0) != 0 && errno != ENOENT) return OsError("open", path_, errno);
  auto [fd, openErr] = common::io::OpenStateFile(dir, temp, path_, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (openErr) return openErr;
  fd_ = std::move(fd);
  temp_ = std::move(temp);
  target_ = std::move(target);
  if (exists && ::fchmod(fd_.get(), st.st_mode & 07777) != 0) return OsError("chmod", path_, errno);
  return nullptr;
}

FileReplacement::~FileReplacement() {
  fd_.reset();
  if (!temp_.empty() && !committed_) ::unlinkat(target_.dir.get(), temp_.c_str(), 0);
}

Error FileReplacement::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd_.get(), data.data(), data.size());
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
  if (::fsync(fd_.get()) != 0) return OsError("sync", path_, errno);
  if (fd_.reset() != 0) return OsError("close", path_, errno);
  const int dir = target_.dir.get();
  if (::renameat(dir, temp_.c_str(), dir, target_.name.c_str()) != 0) {
    renameFailed = true;
    return OsError("rename", path_, errno);
  }
  committed_ = true;
  // Make the new directory entry itself durable; the file is in place either way.
  ::fsync(dir);
  return nullptr;
}

}  // namespace common::json
