/*
 * Builds the text record header by appending to a caller's string: zero-padded numbers, UTC time
 * to the microsecond, a shortened "file:line:" caller column, then host, service, transaction and
 * level name, each followed by a space.
 */
#include "common/runtime/logger/text_format.h"

#include "common/format/rfc3339.h"

namespace common::runtime::logger {

void itoa(std::string& out, std::uint64_t v, int width) {
  char buf[20];  // the digits of the largest 64-bit value
  int i = sizeof buf;
  // Writes digits from the right until both the value and the padding are used up. itoa(7, 6)
  // gives "000007", and a width of 0 still yields one digit.
  while (v >= 10 || width > 1) {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
    --width;
  }
  buf[--i] = static_cast<char>('0' + v);
  out.append(buf + i, sizeof buf - static_cast<std::size_t>(i));
}

void formatTime(std::string& out, format::TimePoint t) {
  const format::Time at = format::Time::FromTimePoint(t);
  format::AppendDateTime(out, at.unix, '/', ' ');
  out += '.';
  // Dividing nanoseconds by 1000 truncates, so 4211999 ns appears as "004211".
  itoa(out, static_cast<std::uint64_t>(at.nanos / 1000), 6);
}

void formatFileName(std::string& out, const std::optional<CallSite>& caller) {
  if (!caller) {
    out += "????:0:";
    return;
  }
  std::string_view path = caller->file;
  int slashes = 0;
  // The loop stops before index 0, so a leading "/" is never counted. "/src/a/b/f.cpp" becomes
  // "b/f.cpp", while "/a/f.cpp" stays whole.
  for (std::size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/' && ++slashes == 2) {
      path.remove_prefix(i + 1);
      break;
    }
  }
  out += path;
  out += ':';
  // A negative line number is printed as 0.
  itoa(out, static_cast<std::uint64_t>(caller->line < 0 ? 0 : caller->line), 0);
  out += ':';
}

void formatHeader(std::string& out, format::TimePoint t, std::string_view host, std::string_view service,
                  std::string_view transaction, const std::optional<CallSite>& caller,
                  std::string_view levelName) {
  formatTime(out, t);
  out += ' ';
  out += host;
  out += ' ';
  out += service;
  out += ' ';
  out += transaction;
  out += ' ';
  formatFileName(out, caller);
  out += ' ';
  out += levelName;
  out += ' ';
}

}  // namespace common::runtime::logger
