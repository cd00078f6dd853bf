#include "common/env/look_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace common::env {
namespace {

// 0 when `path` is a regular file that may be executed, else the errno that exec would give.
// stat64: a 32-bit stat fails with EOVERFLOW on file systems with 64-bit inode numbers.
int checkExecutable(const std::string& path) {
  struct stat64 st;
  if (::stat64(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

}  // namespace

std::pair<std::string, int> LookPath(std::string_view name, std::string_view searchPath) {
  if (name.empty()) return {"", ENOENT};
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    int err = checkExecutable(path);
    if (err != 0) return {"", err};
    return {path, 0};
  }
  bool denied = false;
  for (;;) {
    std::size_t colon = searchPath.find(':');
    std::string_view dir = searchPath.substr(0, colon);
    std::string path(dir);
    path += '/';
    path += name;
    int err = checkExecutable(path);
    if (err == 0) return {path, 0};
    if (err == EACCES) denied = true;
    if (colon == std::string_view::npos) break;
    searchPath.remove_prefix(colon + 1);
  }
  return {"", denied ? EACCES : ENOENT};
}

}  // namespace common::env
