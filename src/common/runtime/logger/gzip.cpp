/*
 * Compresses one rotated log file into a gzip file beside it and then deletes the original,
 * resolving both names relative to one open directory descriptor. compressLogFile opens the
 * source, refuses files of other users, creates the destination exclusively with the source's mode
 * and group, streams the bytes through zlib with Copy, and removes the source only after the
 * compressed file has closed cleanly. Once the destination exists, every failure goes through a
 * local lambda that unlinks it first.
 */
#include "common/runtime/logger/gzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>

#include "common/format/format.h"
#include "common/io/io.h"
#include "common/io/state_file.h"
#include "common/io/unique_fd.h"
#include "common/runtime/util/path.h"

namespace common::runtime::logger {
namespace {

using common::exception::Error;

// Produces messages of the form "<what>: <path error text>", so each failure names both the step
// and the file.
Error Failed(std::string_view what, const std::string& op, const std::string& path, int err) {
  return common::exception::Plain(
      common::format::Sprintf("%s: %s", what, common::io::PathError(op, path, err).Error()));
}

// Copies `in` into `gz`; false with errno set (or 0 for a compression fault) on failure.
bool Copy(int in, gzFile gz) {
  char buf[32 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    // An interrupted read is retried rather than ending the copy.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // gzwrite reports how many uncompressed bytes it took; any shortfall is turned into EIO so the
    // caller always finds a nonzero errno.
    if (::gzwrite(gz, buf, static_cast<unsigned>(n)) != static_cast<int>(n)) {
      errno = EIO;
      return false;
    }
  }
}

}  // namespace

Error compressLogFile(int dir, const std::string& dirPath, const std::string& src, const std::string& dst) {
  const std::string srcPath = util::JoinPath(dirPath, src);
  const std::string dstPath = util::JoinPath(dirPath, dst);
  auto [in, openErr] = common::io::OpenStateFile(dir, src, srcPath, O_RDONLY);
  if (openErr)
    return common::exception::Plain("failed to open log file: " + common::exception::MessageOf(openErr));
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Failed("failed to stat log file", "stat", srcPath, errno);
  // A file owned by another user is refused with EPERM before anything is created.
  if (st.st_uid != ::geteuid()) return Failed("failed to open log file", "open", srcPath, EPERM);
  // Keeps only the permission, setuid, setgid and sticky bits, dropping the file-type bits that
  // fchmod does not take.
  const mode_t mode = st.st_mode & 07777;
  // O_EXCL turns an existing file of the same name into an error instead of overwriting it.
  auto [out, createErr] = common::io::OpenStateFile(dir, dst, dstPath, O_CREAT | O_EXCL | O_WRONLY, mode);
  if (createErr) {
    return common::exception::Plain("failed to open compressed log file: " +
                                    common::exception::MessageOf(createErr));
  }
  // From this point a partial dst exists, so each failure removes it first; the result of that
  // unlink is ignored.
  const auto failed = [&](std::string_view what, const char* op, const std::string& path, int err) {
    ::unlinkat(dir, dst.c_str(), 0);
    return Failed(what, op, path, err);
  };
  // The creation mode passes through the umask; the backup keeps exactly what the log file had.
  // Its owner is the process's own user already (checked above), so only the group can differ.
  if (::fchmod(out.get(), mode) != 0)
    return failed("failed to chmod compressed log file", "chmod", dstPath, errno);
  if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
    return failed("failed to chown compressed log file", "chown", dstPath, errno);
  }
  std::unique_ptr<gzFile_s, int (*)(gzFile)> gz(::gzdopen(out.get(), "wb"), &::gzclose);
  if (!gz) return failed("failed to open compressed log file", "gzdopen", dstPath, ENOMEM);
  // Without this release, both gzclose and the descriptor wrapper would close the same descriptor.
  out.release();  // gzclose closes it now
  if (!Copy(in.get(), gz.get())) {
    // errno is saved before gz.reset, because the close inside it can change errno.
    const int err = errno;
    gz.reset();
    return failed("failed to compress log file", "read", srcPath, err);
  }
  // gzclose flushes the remaining compressed data, so a write failure can first show up here.
  if (::gzclose(gz.release()) != Z_OK) return failed("failed to compress log file", "write", dstPath, EIO);
  // src is removed only after dst is complete; if this unlink fails, dst is kept and src stays
  // beside it.
  if (::unlinkat(dir, src.c_str(), 0) != 0)
    return Failed("failed to delete log file", "remove", srcPath, errno);
  return nullptr;
}

}  // namespace common::runtime::logger
