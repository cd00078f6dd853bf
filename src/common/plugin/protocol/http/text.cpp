/*
 * Canonicalizes header names and quotes text for error messages.
 */
#include "common/plugin/protocol/http/text.h"

namespace common::plugin::protocol::http {

std::string CanonicalHeaderKey(std::string_view name) {
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Only a hyphen sets the flag. Digits and other bytes clear it, so "x-1a" gives "X-1a" and
    // "content--type" gives "Content--Type".
    upper = c == '-';
  }
  return out;
}

std::string Quote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // DEL and every byte from 0x80 up are hex-escaped one at a time, so UTF-8 text shows as \x
        // sequences, e.g. "é" as "\xc3\xa9".
        if (b < 0x20 || b >= 0x7f) {
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace common::plugin::protocol::http
