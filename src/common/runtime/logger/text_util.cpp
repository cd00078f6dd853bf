/*
 * Trims blanks through common::format::TrimBlanks, then upper-cases only the bytes 'a'–'z',
 * leaving every other byte unchanged.
 */
#include "common/runtime/logger/text_util.h"

#include "common/format/trim.h"

namespace common::runtime::logger {

std::string TrimUpper(std::string_view s) {
  std::string out(common::format::TrimBlanks(s));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace common::runtime::logger
