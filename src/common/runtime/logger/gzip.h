#pragma once
// gzip compression of rotated backups.
#include <string>

#include "common/exception/error.h"

namespace common::runtime::logger {

// Compresses the file `src` of the opened folder `dir` (shown in errors as `dirPath`) into a new
// file `dst` beside it with gzip, giving `dst` the permissions and group of `src`, then removes
// `src`. Only a regular file of the process's own user is compressed, and `dst` must not exist
// yet. On failure `src` is left as it was and a partial `dst` is removed.
common::exception::Error compressLogFile(int dir, const std::string& dirPath, const std::string& src,
                                         const std::string& dst);

}  // namespace common::runtime::logger
