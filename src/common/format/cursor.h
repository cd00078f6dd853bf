#pragma once
// The scanner of the date and time texts that the system reads.
#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace common::format {

// Reads a text left to right; every step fails without moving past what it could not read.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}

  bool Number(int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (n < maxDigits && n < static_cast<int>(s_.size()) &&
           std::isdigit(static_cast<unsigned char>(s_[n]))) {
      v = v * 10 + (s_[n] - '0');
      ++n;
    }
    if (n < minDigits) return false;
    s_.remove_prefix(n);
    out = v;
    return true;
  }

  bool Char(char c) {
    if (s_.empty() || s_.front() != c) return false;
    s_.remove_prefix(1);
    return true;
  }

  bool Blanks() {
    if (!Char(' ')) return false;
    while (Char(' ')) {
    }
    return true;
  }

  // The index of the three-letter name in `names`; with `anyCase` (and `names` in lower case) letter
  // case is ignored.
  template <std::size_t N>
  bool Name(const std::array<std::string_view, N>& names, int& out, bool anyCase = true) {
    if (s_.size() < 3) return false;
    std::string word(s_.substr(0, 3));
    if (anyCase) {
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == word) {
        s_.remove_prefix(3);
        out = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  bool AtEnd() const { return s_.empty(); }

 private:
  std::string_view s_;
};

}  // namespace common::format
