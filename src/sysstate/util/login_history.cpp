/*
 * Skips leading blanks and tabs, then tests for the trailer's fixed prefix; a line of only blanks
 * never matches.
 */
#include "sysstate/util/login_history.h"

namespace sysstate::util {

bool IsHistoryTrailer(std::string_view line) {
  const auto start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line.substr(start).starts_with("wtmp begins ");
}

}  // namespace sysstate::util
