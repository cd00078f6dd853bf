#pragma once
// Streams for tests of the HTTP server: scripted, endless and failing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"

namespace common::plugin::protocol::http {

using common::exception::Error;

// Hands out `data` in pieces of at most `piece` bytes, then ends with `end` (none: end of stream).
class PieceReader : public common::io::Reader {
 public:
  PieceReader(std::string data, std::size_t piece, Error end = nullptr)
      : data_(std::move(data)), piece_(piece), end_(std::move(end)) {}
  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    const std::size_t count = std::min({n, piece_, data_.size() - at_});
    if (count == 0) return {0, end_};
    data_.copy(buf, count, at_);
    at_ += count;
    return {count, nullptr};
  }

 private:
  std::string data_;
  std::size_t piece_, at_ = 0;
  Error end_;
};

// Hands out `head`, then `filler` over and over; counts the bytes handed out.
class EndlessReader : public common::io::Reader {
 public:
  EndlessReader(std::string head, char filler) : head_(std::move(head)), filler_(filler) {}
  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    for (std::size_t i = 0; i < n; ++i, ++handedOut) {
      buf[i] = handedOut < head_.size() ? head_[handedOut] : filler_;
    }
    return {n, nullptr};
  }
  std::size_t handedOut = 0;

 private:
  std::string head_;
  char filler_;
};

// Fails every write with `err`.
class FailingWriter : public common::io::Writer {
 public:
  explicit FailingWriter(Error err) : err_(std::move(err)) {}
  Error Write(std::string_view) override { return err_; }

 private:
  Error err_;
};

}  // namespace common::plugin::protocol::http
