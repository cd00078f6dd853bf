/*
 * Turns a request target into the path that routes match. It drops the query, strips the scheme
 * and authority from an absolute-form target, then percent-decodes byte by byte, failing on the
 * first escape that lacks two hex digits.
 */
#include "common/plugin/protocol/http/request_target.h"

#include "common/plugin/protocol/http/text.h"

namespace common::plugin::protocol::http {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool IsScheme(std::string_view s) {
  if (s.empty() || !IsAlpha(s[0])) return false;
  for (const char c : s) {
    if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::pair<std::string, common::exception::Error> DecodedPath(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  if (const auto sep = path.find("://");
      !path.starts_with('/') && sep != std::string_view::npos && IsScheme(path.substr(0, sep))) {
    path.remove_prefix(sep + 3);
    const auto slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // A '%' too near the end counts as invalid, so a trailing "%4" fails; substr then quotes only
    // the bytes that remain.
    const int hi = i + 1 < path.size() ? HexValue(path[i + 1]) : -1;
    const int lo = i + 2 < path.size() ? HexValue(path[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      return {"", common::exception::Plain("malformed HTTP request target " + Quote(target) +
                                           ": invalid URL escape " + Quote(path.substr(i, 3)))};
    }
    // "%2F" gives hi 2 and lo 15, the byte '/', which routing then treats the same as a literal
    // slash.
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return {std::move(out), nullptr};
}

}  // namespace common::plugin::protocol::http
