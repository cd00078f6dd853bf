#include "common/runtime/logger/gzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>

#include "common/format/format.h"
#include "common/io/io.h"
#include "common/io/unique_fd.h"

namespace common::runtime::logger {
namespace {

using common::exception::Error;

Error Failed(std::string_view what, const std::string& op, const std::string& path, int err) {
  return common::exception::Plain(
      common::format::Sprintf("%s: %s", what, common::io::PathError(op, path, err).Error()));
}

// Copies `in` into `gz`; false with errno set (or 0 for a compression fault) on failure.
bool Copy(int in, gzFile gz) {
  char buf[32 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (::gzwrite(gz, buf, static_cast<unsigned>(n)) != static_cast<int>(n)) {
      errno = EIO;
      return false;
    }
  }
}

}  // namespace

Error compressLogFile(const std::string& src, const std::string& dst) {
  common::io::UniqueFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return Failed("failed to open log file", "open", src, errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Failed("failed to stat log file", "stat", src, errno);
  const mode_t mode = st.st_mode & 07777;
  common::io::UniqueFd out(::open(dst.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, mode));
  if (!out) return Failed("failed to open compressed log file", "open", dst, errno);
  // The creation mode passes through the umask; the backup keeps exactly what the log file had.
  if (::fchmod(out.get(), mode) != 0) {
    const int err = errno;
    ::unlink(dst.c_str());
    return Failed("failed to chmod compressed log file", "chmod", dst, err);
  }
  if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
    const int err = errno;
    ::unlink(dst.c_str());
    return Failed("failed to chown compressed log file", "chown", dst, err);
  }
  std::unique_ptr<gzFile_s, int (*)(gzFile)> gz(::gzdopen(out.get(), "wb"), &::gzclose);
  if (!gz) {
    ::unlink(dst.c_str());
    return Failed("failed to open compressed log file", "gzdopen", dst, ENOMEM);
  }
  out.release();  // gzclose closes it now
  if (!Copy(in.get(), gz.get())) {
    const int err = errno;
    gz.reset();
    ::unlink(dst.c_str());
    return Failed("failed to compress log file", "read", src, err);
  }
  if (::gzclose(gz.release()) != Z_OK) {
    ::unlink(dst.c_str());
    return Failed("failed to compress log file", "write", dst, EIO);
  }
  if (::unlink(src.c_str()) != 0) return Failed("failed to delete log file", "remove", src, errno);
  return nullptr;
}

}  // namespace common::runtime::logger
