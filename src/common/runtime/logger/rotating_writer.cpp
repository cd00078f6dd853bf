#include "common/runtime/logger/rotating_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/format/format.h"
#include "common/io/state_file.h"
#include "common/runtime/logger/backups.h"
#include "common/runtime/logger/gzip.h"
#include "common/runtime/util/path.h"

namespace common::runtime::logger {
namespace {

using common::exception::Error;
using common::io::PathError;

Error Wrapped(std::string_view what, const Error& err) {
  return common::exception::Plain(common::format::Sprintf("%s: %s", what, common::exception::MessageOf(err)));
}

// Creates `dir` and its missing parents with `mode`.
Error MakeDirectories(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? nullptr : std::make_shared<PathError>("mkdir", dir, ENOTDIR);
  }
  const std::string parent = util::DirPath(dir);
  if (parent != dir) {
    if (auto err = MakeDirectories(parent, mode)) return err;
  }
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST)
    return std::make_shared<PathError>("mkdir", dir, errno);
  return nullptr;
}

}  // namespace

RotatingFileWriter::RotatingFileWriter(RotationOptions options) : options_(std::move(options)) {}

RotatingFileWriter::~RotatingFileWriter() {
  {
    std::lock_guard lock(cleanupMutex_);
    stopping_ = true;
  }
  cleanupWake_.notify_one();
  if (cleaner_.joinable()) cleaner_.join();
}

Error RotatingFileWriter::Write(std::string_view data) {
  std::lock_guard lock(mutex_);
  const auto length = static_cast<std::int64_t>(data.size());
  if (length > options_.maxBytes) {
    return common::exception::Plain(
        common::format::Sprintf("write length %d exceeds maximum file size %d", length, options_.maxBytes));
  }
  if (!file_) {
    if (auto err = openExistingOrNew(data.size())) return err;
  }
  if (size_ + length > options_.maxBytes) {
    if (auto err = rotate()) return err;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(file_.get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::make_shared<PathError>("write", options_.filename, errno);
    size_ += n;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return nullptr;
}

Error RotatingFileWriter::Close() {
  std::lock_guard lock(mutex_);
  if (file_.reset() != 0) return std::make_shared<PathError>("close", options_.filename, errno);
  return nullptr;
}

Error RotatingFileWriter::openExistingOrNew(std::size_t writeLength) {
  const std::string& name = options_.filename;
  auto [at, err] = io::ResolveStatePath(name, "stat");
  if (io::ErrnoOf(err) == ENOENT) return openNew();  // its folder is still to be made
  if (err) return Wrapped("error getting log file info", err);
  struct stat st {};
  if (::fstatat(at.dir.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return openNew();
    return Wrapped("error getting log file info", std::make_shared<PathError>("stat", name, errno));
  }
  if (auto notRegular = io::NotRegularFile(name, st))
    return Wrapped("error getting log file info", notRegular);
  if (st.st_size + static_cast<std::int64_t>(writeLength) >= options_.maxBytes) return rotate();
  auto [fd, openErr] = io::OpenStateFile(at, O_APPEND | O_WRONLY);
  if (openErr) return openNew();  // an old file we cannot append to is set aside
  file_ = std::move(fd);
  size_ = st.st_size;
  requestCleanup();
  return nullptr;
}

Error RotatingFileWriter::openNew() {
  const std::string& name = options_.filename;
  if (auto err = MakeDirectories(util::DirPath(name), 0755)) {
    return Wrapped("can't make directories for new logfile", err);
  }
  auto [at, err] = io::ResolveStatePath(name, "open");
  if (err) return Wrapped("can't open new logfile", err);
  const int dir = at.dir.get();
  mode_t mode = 0600;
  struct stat old {};
  const bool existed = ::fstatat(dir, at.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed) {
    if (auto notRegular = io::NotRegularFile(name, old)) return Wrapped("can't open new logfile", notRegular);
    mode = old.st_mode & 07777;
    const std::string backup = backupName(at.name, options_.clock());
    // A name already taken is never replaced: whoever may write the folder could have put it there.
    if (::renameat2(dir, at.name.c_str(), dir, backup.c_str(), RENAME_NOREPLACE) != 0) {
      const std::string shown = util::JoinPath(util::DirPath(name), backup);
      return Wrapped("can't rename log file",
                     std::make_shared<PathError>("rename", name + " " + shown, errno));
    }
  }
  auto [fd, openErr] = io::OpenStateFile(at, O_CREAT | O_EXCL | O_WRONLY, mode);
  if (openErr) return Wrapped("can't open new logfile", openErr);
  // The creation mode passes through the umask; the new file takes exactly what the old one had,
  // and its owner only when that is the process's own user: a log file planted by another user
  // must not hand that user the plugin's records.
  if (existed && (::fchmod(fd.get(), mode) != 0 ||
                  (old.st_uid == ::geteuid() && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0))) {
    return Wrapped("can't open new logfile", std::make_shared<PathError>("chown", name, errno));
  }
  file_ = std::move(fd);
  size_ = 0;
  requestCleanup();
  return nullptr;
}

Error RotatingFileWriter::rotate() {
  file_.reset();
  return openNew();
}

void RotatingFileWriter::requestCleanup() {
  std::lock_guard lock(cleanupMutex_);
  cleanupPending_ = true;
  if (!cleaner_.joinable()) {
    try {
      cleaner_ = std::thread([this] { cleanupLoop(); });
    } catch (const std::system_error&) {
      // No thread to be had now: the clean-up stays pending until the next opening tries again.
    }
  } else {
    cleanupWake_.notify_one();
  }
}

void RotatingFileWriter::cleanupLoop() {
  std::unique_lock lock(cleanupMutex_);
  for (;;) {
    cleanupWake_.wait(lock, [this] { return cleanupPending_ || stopping_; });
    if (!cleanupPending_) return;
    cleanupPending_ = false;
    lock.unlock();
    cleanupOnce();
    lock.lock();
  }
}

// Failures here have no caller to go to: a backup that cannot be removed or compressed is
// retried by the next clean-up. Only regular files of the process's own user are touched.
void RotatingFileWriter::cleanupOnce() {
  if (options_.maxBackups < 1 && options_.maxAgeDays < 1 && !options_.compress) return;
  auto [at, err] = io::ResolveStatePath(options_.filename, "open");
  if (err) return;
  const int dir = at.dir.get();
  const CleanupPlan plan = planCleanup(listBackups(dir, at.name), options_.maxBackups, options_.maxAgeDays,
                                       options_.compress, options_.clock());
  for (const std::string& name : plan.remove) {
    if (ownRegularFile(dir, name)) ::unlinkat(dir, name.c_str(), 0);
  }
  const std::string shownDir = util::DirPath(options_.filename);
  for (const std::string& name : plan.compress) compressLogFile(dir, shownDir, name, name + ".gz");
}

}  // namespace common::runtime::logger
