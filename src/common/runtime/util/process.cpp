/*
 * Derives the process name and invocation directory from the first argument in /proc/self/cmdline,
 * reading it at most once through a function-local static. Hostname caches only a successful
 * gethostname answer behind a mutex, so a failed lookup is retried on the next call.
 */
#include "common/runtime/util/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>

#include "common/runtime/util/path.h"

namespace common::runtime::util {
namespace {

// The first NUL-terminated entry of /proc/self/cmdline; empty when it cannot be read.
std::string ReadProgramPath() {
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Reading stops once a NUL is seen. If none ever arrives, the whole text is returned, because
    // find gives npos.
    if (text.find('\0') != std::string::npos) break;  // the first argument is complete
  }
  ::close(fd);
  return text.substr(0, text.find('\0'));
}

const std::string& ProgramPath() {
  // An unreadable cmdline leaves the path empty, so both ProcessName and InvocationPath become "."
  // for the life of the process.
  static const std::string path = ReadProgramPath();
  return path;
}

}  // namespace

const std::string& ProcessName() {
  static const std::string name = BasePath(ProgramPath());
  return name;
}

const std::string& InvocationPath() {
  static const std::string dir = DirPath(ProgramPath());
  return dir;
}

std::string Hostname(std::string_view fallback) {
  static std::mutex mutex;
  static std::optional<std::string> known;
  std::lock_guard lock(mutex);
  if (known) return *known;
  char buf[HOST_NAME_MAX + 1] = {};
  // The buffer is zero-filled and one byte is withheld from gethostname, so the name is always
  // NUL-terminated. A failure is not cached.
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string(fallback);
  known = buf;
  return *known;
}

}  // namespace common::runtime::util
