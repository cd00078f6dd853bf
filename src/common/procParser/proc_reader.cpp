#include "common/procParser/proc_reader.h"

#include <cstring>

namespace common::procParser {
namespace {

using common::exception::Plain;

// One byte beyond the longest line: a full buffer without a line feed holds a line too long.
constexpr std::size_t kBufferBytes = kMaxLineBytes + 1;

class procReaderScanner : public procReader {
 public:
  explicit procReaderScanner(io::ReadCloser& stream)
      : stream_(stream), buf_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}

  std::pair<std::string, Error> ReadLine() override {
    while (!done_) {
      const char* begin = buf_.get() + start_;
      const void* nl = std::memchr(buf_.get() + scanned_, '\n', end_ - scanned_);
      if (nl != nullptr) {
        std::size_t length = static_cast<const char*>(nl) - begin;
        if (length + 1 > kMaxLineBytes) break;
        start_ = scanned_ = start_ + length + 1;
        if (length > 0 && begin[length - 1] == '\r') --length;
        return {std::string(begin, length), nullptr};
      }
      scanned_ = end_;
      std::size_t pending = end_ - start_;
      if (pending > kMaxLineBytes || failed_) break;
      if (eof_) {
        done_ = true;
        if (pending > 0) return {std::string(begin, pending), nullptr};
        break;
      }
      fill();
    }
    done_ = true;
    return {"", Plain(kEndOfFile)};
  }

  Error Close() override { return stream_.Close(); }

 private:
  void fill() {
    if (start_ > 0) {
      std::memmove(buf_.get(), buf_.get() + start_, end_ - start_);
      end_ -= start_;
      scanned_ -= start_;
      start_ = 0;
    }
    auto [n, err] = stream_.Read(buf_.get() + end_, kBufferBytes - end_);
    end_ += n;
    if (err) {
      failed_ = true;
    } else if (n == 0) {
      eof_ = true;
    }
  }

  io::ReadCloser& stream_;
  std::unique_ptr<char[]> buf_;
  std::size_t start_ = 0;    // first byte of the current line
  std::size_t scanned_ = 0;  // no line feed between start_ and here
  std::size_t end_ = 0;      // end of the bytes read
  bool eof_ = false;
  bool failed_ = false;  // complete lines already read still count, a cut-off one does not
  bool done_ = false;
};

}  // namespace

std::unique_ptr<procReader> procReaderFactoryImpl::GetReader(const Config&, io::ReadCloser& stream) {
  return std::make_unique<procReaderScanner>(stream);
}

}  // namespace common::procParser
