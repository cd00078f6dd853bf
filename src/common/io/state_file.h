#pragma once
// The one door to the plugin's state files (configuration, checksum, lock, temporary and log
// files): a name is always used relative to its opened folder, so the folder checked is the folder
// used, and nothing planted at a name by another user can send the plugin elsewhere.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/io/unique_fd.h"

namespace common::io {

// Most symbolic links followed from one name before giving up, as the kernel's own limit.
inline constexpr int kMaxStateLinks = 8;

// A state file's folder, held open, and the file's name in it.
struct StatePath {
  UniqueFd dir;
  std::string name;  // one path element
  std::string path;  // as the caller named the file, for messages
};

// Opens the folder of `path` and resolves its last element. A symbolic link there is followed
// only when it belongs to root or to the process's user and its folder may be written by nobody
// else (owned by root or that user, no group or other write bit); then the result is the link's
// target, resolved by the same rule. A name that does not exist yet is returned as it is. Fails
// with a PathError(`op`, `path`) that says why.
std::pair<StatePath, common::exception::Error> ResolveStatePath(const std::string& path, const char* op);

// Opens `name` in the folder `dir` with `flags` (O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC added; a
// file made by O_CREAT gets `mode`). Fails, at once and without opening it, when something other
// than a regular file is there; the open descriptor is checked again, so a file swapped in
// meanwhile is refused too. Errors name the file `shownAs`.
std::pair<UniqueFd, common::exception::Error> OpenStateFile(int dir, const std::string& name,
                                                            const std::string& shownAs, int flags,
                                                            mode_t mode = 0600);
// The same for the resolved `p`.
inline std::pair<UniqueFd, common::exception::Error> OpenStateFile(const StatePath& p, int flags,
                                                                   mode_t mode = 0600) {
  return OpenStateFile(p.dir.get(), p.name, p.path, flags, mode);
}

// None when `st` describes a regular file; else the PathError that refuses it: "open `path`", or
// for a folder being read "read `path`: is a directory", as reading one fails.
common::exception::Error NotRegularFile(const std::string& path, const struct stat& st, bool reading = false);

// The whole file at `path`, resolved and opened as above, when it holds at most `maxBytes`;
// a larger file fails with a PathError("read", `path`) without being read.
std::pair<std::string, common::exception::Error> ReadStateFile(const std::string& path, std::size_t maxBytes);

}  // namespace common::io
