#pragma once
// gzip compression of rotated backups.
#include <string>

#include "common/exception/error.h"

namespace common::runtime::logger {

// Compresses the file `src` into `dst` with gzip, giving `dst` the permissions and owner of `src`,
// then removes `src`. On failure `src` is left as it was and a partial `dst` is removed.
common::exception::Error compressLogFile(const std::string& src, const std::string& dst);

}  // namespace common::runtime::logger
