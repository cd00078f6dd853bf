#pragma once
// A scripted input stream for the parser tests.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/exception/error.h"
#include "common/io/io.h"

namespace common::procParser {

// Hands out `data` at most `chunk` bytes per read; at its end reports `end` (none: the end of the
// input). Counts reads and closes.
class FakeStream : public io::ReadCloser {
 public:
  explicit FakeStream(std::string data, std::size_t chunk = 1 << 20, common::exception::Error end = nullptr)
      : data_(std::move(data)), chunk_(chunk), end_(std::move(end)) {}

  std::pair<std::size_t, common::exception::Error> Read(char* buf, std::size_t n) override {
    ++reads;
    std::size_t take = std::min({n, chunk_, data_.size() - pos_});
    std::memcpy(buf, data_.data() + pos_, take);
    pos_ += take;
    if (take == 0) return {0, end_};
    return {take, nullptr};
  }

  common::exception::Error Close() override {
    ++closes;
    return nullptr;
  }

  int reads = 0;
  int closes = 0;

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
  common::exception::Error end_;
};

}  // namespace common::procParser
