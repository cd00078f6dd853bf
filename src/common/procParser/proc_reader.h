#pragma once
// Reading a stream line by line.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/procParser/data.h"

namespace common::procParser {

using common::exception::Error;

// The longest line, its line end included.
inline constexpr std::size_t kMaxLineBytes = 65536;

// The message by which a reader reports that no line is left.
inline constexpr const char* kEndOfFile = "End of File";

class procReader {
 public:
  virtual ~procReader() = default;
  // The next line without its line end, or the plain error "End of File" once the input has
  // ended, a read failed or a line was longer than kMaxLineBytes.
  virtual std::pair<std::string, Error> ReadLine() = 0;
  // Closes the underlying stream.
  virtual Error Close() = 0;
};

class procReaderFactory {
 public:
  virtual ~procReaderFactory() = default;
  // A reader over `stream`, which must outlive it.
  virtual std::unique_ptr<procReader> GetReader(const Config& config, io::ReadCloser& stream) = 0;
};

// Lines end at "\n", a "\r" right before it is dropped; a last line without "\n" counts when not
// empty. A partial line cut off by a read failure is dropped.
class procReaderFactoryImpl : public procReaderFactory {
 public:
  std::unique_ptr<procReader> GetReader(const Config& config, io::ReadCloser& stream) override;
};

}  // namespace common::procParser
