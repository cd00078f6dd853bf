#include "common/env/unicode_space.h"

#include <array>

namespace common::env {
namespace {

// The non-ASCII white space code points in their UTF-8 form. A lead byte is never a continuation
// byte, so matching these at either end of the text decodes exactly as a full UTF-8 decoder would.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the white space at the start of `s`, 0 when there is none.
std::size_t leadingSpace(std::string_view s) {
  if (isAsciiSpace(s.front())) return 1;
  for (std::string_view w : kWideSpaces) {
    if (s.starts_with(w)) return w.size();
  }
  return 0;
}

// Length of the white space at the end of `s`, 0 when there is none.
std::size_t trailingSpace(std::string_view s) {
  if (isAsciiSpace(s.back())) return 1;
  for (std::string_view w : kWideSpaces) {
    if (s.ends_with(w)) return w.size();
  }
  return 0;
}

}  // namespace

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty()) {
    std::size_t n = leadingSpace(text);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    std::size_t n = trailingSpace(text);
    if (n == 0) break;
    text.remove_suffix(n);
  }
  return text;
}

}  // namespace common::env
