#include "common/io/state_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <tuple>

#include "common/io/io.h"

namespace common::io {
namespace {

using common::exception::Error;

Error Failed(const char* op, const std::string& path, int err, std::string reason = {}) {
  return std::make_shared<PathError>(op, path, err, std::move(reason));
}

// The folder and the last element of `path`.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool Trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// Why the link `link` in the folder `dir` may not be followed; empty when it may. Anyone who may
// write the folder could have put the link there, or could swap it once it has been checked.
std::string Distrust(int dir, const struct stat& link) {
  if (!Trusted(link.st_uid)) return "not following a symbolic link that belongs to another user";
  struct stat st {};
  if (::fstat(dir, &st) != 0 || !Trusted(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "not following a symbolic link in a folder that others may write";
  }
  return {};
}

}  // namespace

// A FIFO would block the plugin, a device never end.
Error NotRegularFile(const std::string& path, const struct stat& st, bool reading) {
  if (S_ISREG(st.st_mode)) return nullptr;
  if (S_ISDIR(st.st_mode)) return Failed(reading ? "read" : "open", path, EISDIR);
  if (S_ISLNK(st.st_mode)) return Failed("open", path, ELOOP, "not following a symbolic link");
  return Failed("open", path, EINVAL, "not a regular file");
}

std::pair<StatePath, Error> ResolveStatePath(const std::string& path, const char* op) {
  auto [dir, name] = Split(path);
  StatePath p;
  p.path = path;
  p.dir.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!p.dir) return {StatePath(), Failed(op, path, errno)};
  for (int links = 0;; ++links) {
    if (name.empty() || name == "." || name == "..") return {StatePath(), Failed(op, path, EISDIR)};
    struct stat st {};
    // A name that cannot be examined is left to the operation on it, which reports why.
    if (::fstatat(p.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      p.name = std::move(name);
      return {std::move(p), nullptr};
    }
    if (links == kMaxStateLinks) return {StatePath(), Failed(op, path, ELOOP)};
    if (std::string why = Distrust(p.dir.get(), st); !why.empty()) {
      return {StatePath(), Failed(op, path, EACCES, std::move(why))};
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(p.dir.get(), name.c_str(), target.data(), target.size());
    if (n < 0) return {StatePath(), Failed(op, path, errno)};
    target.resize(static_cast<std::size_t>(n));
    std::tie(dir, name) = Split(target);
    // Relative to the link's own folder, as the kernel reads it; an absolute one ignores it.
    UniqueFd next(::openat(p.dir.get(), dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next) return {StatePath(), Failed(op, path, errno)};
    p.dir = std::move(next);
  }
}

std::pair<UniqueFd, Error> OpenStateFile(int dir, const std::string& name, const std::string& shownAs,
                                         int flags, mode_t mode) {
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (Error err = NotRegularFile(shownAs, st, reading)) return {UniqueFd(), err};
  }
  UniqueFd fd(::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (!fd) {
    if (errno == ELOOP) return {UniqueFd(), Failed("open", shownAs, ELOOP, "not following a symbolic link")};
    return {UniqueFd(), Failed("open", shownAs, errno)};
  }
  if (::fstat(fd.get(), &st) != 0) return {UniqueFd(), Failed("stat", shownAs, errno)};
  if (Error err = NotRegularFile(shownAs, st, reading)) return {UniqueFd(), err};
  return {std::move(fd), nullptr};
}

std::pair<std::string, Error> ReadStateFile(const std::string& path, std::size_t maxBytes) {
  auto [p, err] = ResolveStatePath(path, "open");
  if (err) return {std::string(), err};
  auto [fd, openErr] = OpenStateFile(p, O_RDONLY);
  if (openErr) return {std::string(), openErr};
  const std::string tooLarge = "file larger than " + std::to_string(maxBytes) + " bytes";
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {std::string(), Failed("stat", path, errno)};
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return {std::string(), Failed("read", path, EFBIG, tooLarge)};
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  for (;;) {
    // One byte of room beyond the limit tells a file that grew past it from one that ends there.
    if (got == out.size()) out.resize(std::min(maxBytes + 1, got + 4096));
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.resize(got);
      return {std::move(out), Failed("read", path, errno)};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > maxBytes) return {std::string(), Failed("read", path, EFBIG, tooLarge)};
  }
  out.resize(got);
  return {std::move(out), nullptr};
}

}  // namespace common::io
