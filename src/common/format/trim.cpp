/*
 * Strips ASCII white space from both ends of a view without copying.
 */
#include "common/format/trim.h"

namespace common::format {

std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const auto begin = s.find_first_not_of(kBlanks);
  // Empty input or input of only blanks gives an empty view.
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

}  // namespace common::format
