#pragma once
// Byte streams: readers and writers over descriptors and memory, owned and closed by the caller.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::io {

using common::exception::Error;

// A readable byte stream.
class Reader {
 public:
  virtual ~Reader() = default;
  // Reads up to `n` bytes into `buf`. Returns the count read; 0 with no error means the end.
  virtual std::pair<std::size_t, Error> Read(char* buf, std::size_t n) = 0;
};

// A readable byte stream with an explicit close.
class ReadCloser : public Reader {
 public:
  // Releases the stream; a second close does nothing.
  virtual Error Close() = 0;
};

// A byte sink.
class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of `data`; returns the first failure.
  virtual Error Write(std::string_view data) = 0;
};

// A byte sink with an explicit close.
class WriteCloser : public Writer {
 public:
  virtual Error Close() = 0;
};

// Reads `r` to its end into one text; on failure returns what was read and the error.
std::pair<std::string, Error> ReadAll(Reader& r);

// A reader over an owned text; its close does nothing.
std::unique_ptr<ReadCloser> StringReader(std::string data);

// A reader over a descriptor; with `owned` its close closes the descriptor.
std::unique_ptr<ReadCloser> FdReader(int fd, bool owned);

// A writer over a descriptor that is never closed by it (standard output, standard error).
std::unique_ptr<Writer> FdWriter(int fd);

// A writer that appends to a text; for tests and in-memory encoding.
class StringWriter : public Writer {
 public:
  Error Write(std::string_view data) override {
    text.append(data);
    return nullptr;
  }
  std::string text;
};

// The platform's text for an errno value in lower case ("no such file or directory").
std::string ErrnoText(int err);

// An operating-system error reading "op path: text" ("open /x/y: no such file or directory"),
// or "op path: reason" when a reason is given in place of the errno's text. `Errno` gives back
// the errno value that it carries.
class PathError : public common::exception::ErrorValue {
 public:
  PathError(std::string op, std::string path, int err, std::string reason = {})
      : op_(std::move(op)), path_(std::move(path)), reason_(std::move(reason)), err_(err) {}
  std::string Error() const override;
  int Errno() const { return err_; }

 private:
  std::string op_, path_, reason_;
  int err_;
};

// A failed system call without a path ("write: broken pipe").
class SyscallError : public common::exception::ErrorValue {
 public:
  SyscallError(std::string op, int err) : op_(std::move(op)), err_(err) {}
  std::string Error() const override;
  int Errno() const { return err_; }

 private:
  std::string op_;
  int err_;
};

// The errno carried by a PathError or SyscallError, or 0 for any other error.
int ErrnoOf(const Error& err);

}  // namespace common::io
