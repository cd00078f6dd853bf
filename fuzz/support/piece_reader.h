#pragma once
// A stream that hands its text out in pieces of varying size, as a pipe does.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "common/io/io.h"

namespace fuzz {

// Each read returns at most 1 + (first byte of the piece % 64) bytes, so the piece sizes follow
// the input itself: the fuzzer varies where reads split the text without a separate control
// byte, and the readers under test meet partial lines, headers and tokens.
class PieceReader : public common::io::ReadCloser {
 public:
  explicit PieceReader(std::string text) : text_(std::move(text)) {}

  std::pair<std::size_t, common::exception::Error> Read(char* buf, std::size_t n) override {
    if (pos_ == text_.size() || n == 0) return {0, nullptr};
    const std::size_t piece = 1 + static_cast<unsigned char>(text_[pos_]) % 64;
    const std::size_t count = std::min({n, piece, text_.size() - pos_});
    std::memcpy(buf, text_.data() + pos_, count);
    pos_ += count;
    return {count, nullptr};
  }
  common::exception::Error Close() override { return nullptr; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
