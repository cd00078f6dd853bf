#pragma once
// A system file read through the command and file access service and split into fields.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/env/env.h"
#include "common/exception/error.h"
#include "common/procParser/parser.h"

namespace sysstate::util {

using common::exception::Error;

class FileUtil {
 public:
  virtual ~FileUtil() = default;
  // `fileName` split at `separator` into fields, lines keyed by their first field; or no data and
  // the opening or parsing error. No data and no error when the file gave no stream.
  virtual std::pair<std::optional<common::procParser::Data>, Error> GetData(const std::string& fileName,
                                                                            const std::string& separator) = 0;
};

// A FileUtil that opens files through `env` and parses them with `parser`.
std::shared_ptr<FileUtil> NewFileUtil(std::shared_ptr<common::env::Env> env,
                                      std::shared_ptr<common::procParser::Parser> parser);

}  // namespace sysstate::util
