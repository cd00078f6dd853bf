#include "common/runtime/logger/text_format.h"

#include "common/format/rfc3339.h"

namespace common::runtime::logger {

void itoa(std::string& out, std::uint64_t v, int width) {
  char buf[20];  // the digits of the largest 64-bit value
  int i = sizeof buf;
  while (v >= 10 || width > 1) {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
    --width;
  }
  buf[--i] = static_cast<char>('0' + v);
  out.append(buf + i, sizeof buf - static_cast<std::size_t>(i));
}

void formatTime(std::string& out, TimePoint t) {
  using namespace std::chrono;
  const std::int64_t ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  constexpr std::int64_t kDay = 86'400'000'000'000;
  std::int64_t days = ns / kDay;
  std::int64_t ofDay = ns % kDay;
  if (ofDay < 0) {  // before the epoch: floor, not truncation
    ofDay += kDay;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  common::format::CivilFromDays(days, year, month, day);
  const auto seconds = static_cast<std::uint64_t>(ofDay / 1'000'000'000);
  itoa(out, static_cast<std::uint64_t>(year), 4);
  out += '/';
  itoa(out, month, 2);
  out += '/';
  itoa(out, day, 2);
  out += ' ';
  itoa(out, seconds / 3600, 2);
  out += ':';
  itoa(out, seconds / 60 % 60, 2);
  out += ':';
  itoa(out, seconds % 60, 2);
  out += '.';
  itoa(out, static_cast<std::uint64_t>(ofDay % 1'000'000'000 / 1000), 6);
}

void formatFileName(std::string& out, const std::optional<CallSite>& caller) {
  if (!caller) {
    out += "????:0:";
    return;
  }
  std::string_view path = caller->file;
  int slashes = 0;
  for (std::size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/' && ++slashes == 2) {
      path.remove_prefix(i + 1);
      break;
    }
  }
  out += path;
  out += ':';
  itoa(out, static_cast<std::uint64_t>(caller->line < 0 ? 0 : caller->line), 0);
  out += ':';
}

void formatHeader(std::string& out, TimePoint t, std::string_view host, std::string_view service,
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
