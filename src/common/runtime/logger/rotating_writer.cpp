#include "common/runtime/logger/rotating_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/format/format.h"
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
  struct stat st {};
  if (::stat(options_.filename.c_str(), &st) != 0) {
    if (errno == ENOENT) return openNew();
    return Wrapped("error getting log file info",
                   std::make_shared<PathError>("stat", options_.filename, errno));
  }
  if (st.st_size + static_cast<std::int64_t>(writeLength) >= options_.maxBytes) return rotate();
  common::io::UniqueFd fd(::open(options_.filename.c_str(), O_APPEND | O_WRONLY | O_CLOEXEC));
  if (!fd) return openNew();  // an old file we cannot append to is set aside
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
  mode_t mode = 0600;
  struct stat old {};
  const bool existed = ::stat(name.c_str(), &old) == 0;
  if (existed) {
    mode = old.st_mode & 07777;
    const std::string backup = backupName(name, options_.clock());
    if (::rename(name.c_str(), backup.c_str()) != 0) {
      return Wrapped("can't rename log file",
                     std::make_shared<PathError>("rename", name + " " + backup, errno));
    }
  }
  common::io::UniqueFd fd(::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, mode));
  if (!fd) return Wrapped("can't open new logfile", std::make_shared<PathError>("open", name, errno));
  // The creation mode passes through the umask; the new file takes exactly what the old one had.
  if (existed && (::fchmod(fd.get(), mode) != 0 || ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)) {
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
// retried by the next clean-up.
void RotatingFileWriter::cleanupOnce() {
  if (options_.maxBackups < 1 && options_.maxAgeDays < 1 && !options_.compress) return;
  const CleanupPlan plan = planCleanup(listBackups(options_.filename), options_.maxBackups,
                                       options_.maxAgeDays, options_.compress, options_.clock());
  const std::string dir = util::DirPath(options_.filename);
  for (const std::string& name : plan.remove) ::unlink(util::JoinPath(dir, name).c_str());
  for (const std::string& name : plan.compress) {
    const std::string path = util::JoinPath(dir, name);
    compressLogFile(path, path + ".gz");
  }
}

}  // namespace common::runtime::logger
