/*
 * Implements the byte stream interfaces with three hidden classes: a reader over an owned string,
 * a reader over a descriptor and a writer over a descriptor. Each is only reachable through its
 * factory function, which hands back a unique pointer. ReadAll drains any Reader in 4096-byte
 * chunks until a zero count or an error. Descriptor failures become SyscallError values, whose
 * text, like PathError's, comes from ErrnoText, and ErrnoOf recovers the errno from either.
 */
#include "common/io/io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace common::io {

namespace {

using common::exception::Plain;

class stringReader final : public ReadCloser {
 public:
  explicit stringReader(std::string data) : data_(std::move(data)) {}
  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    // pos_ never passes data_.size(), so the subtraction cannot wrap; at the end count is 0 with
    // no error, which readers take as the end.
    const std::size_t count = std::min(n, data_.size() - pos_);
    std::memcpy(buf, data_.data() + pos_, count);
    pos_ += count;
    return {count, nullptr};
  }
  Error Close() override { return nullptr; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class fdReader final : public ReadCloser {
 public:
  fdReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
  // The destructor closes too, but only an owned descriptor is actually closed.
  ~fdReader() override { Close(); }
  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    if (fd_ < 0) return {0, Plain("read: file already closed")};
    // A read interrupted by a signal is retried rather than reported.
    for (;;) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return {static_cast<std::size_t>(got), nullptr};
      if (errno != EINTR) return {0, std::make_shared<SyscallError>("read", errno)};
    }
  }
  Error Close() override {
    // An unowned descriptor stays open, yet fd_ is cleared so later reads fail and a second close
    // does nothing.
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
    return nullptr;
  }

 private:
  int fd_;
  bool owned_;
};

class fdWriter final : public Writer {
 public:
  explicit fdWriter(int fd) : fd_(fd) {}
  Error Write(std::string_view data) override {
    // write may accept only part of the data, so the rest is sent until none remains.
    while (!data.empty()) {
      const ssize_t put = ::write(fd_, data.data(), data.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        return std::make_shared<SyscallError>("write", errno);
      }
      data.remove_prefix(static_cast<std::size_t>(put));
    }
    return nullptr;
  }

 private:
  int fd_;
};

}  // namespace

std::pair<std::string, Error> ReadAll(Reader& r) {
  std::string out;
  char buf[4096];
  for (;;) {
    auto [n, err] = r.Read(buf, sizeof buf);
    // Bytes that came with an error are kept, so a failed read still returns everything read so
    // far.
    out.append(buf, n);
    if (err) return {std::move(out), err};
    if (n == 0) return {std::move(out), nullptr};
  }
}

std::unique_ptr<ReadCloser> StringReader(std::string data) {
  return std::make_unique<stringReader>(std::move(data));
}

std::unique_ptr<ReadCloser> FdReader(int fd, bool owned) { return std::make_unique<fdReader>(fd, owned); }

std::unique_ptr<Writer> FdWriter(int fd) { return std::make_unique<fdWriter>(fd); }

std::string ErrnoText(int err) {
  char buf[256];
  // The GNU strerror_r returns the text, which may not be in buf.
  std::string text = strerror_r(err, buf, sizeof buf);
  // Only the first letter is lowered, so "No such file or directory" becomes "no such file or
  // directory".
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string PathError::Error() const {
  // A non-empty reason replaces the errno text, giving "open /x: not a regular file".
  return op_ + " " + path_ + ": " + (reason_.empty() ? ErrnoText(err_) : reason_);
}

std::string SyscallError::Error() const { return op_ + ": " + ErrnoText(err_); }

int ErrnoOf(const common::exception::Error& err) {
  // Errors of any other type give 0, which callers can test against errno values.
  if (auto p = std::dynamic_pointer_cast<const PathError>(err)) return p->Errno();
  if (auto s = std::dynamic_pointer_cast<const SyscallError>(err)) return s->Errno();
  return 0;
}

}  // namespace common::io
