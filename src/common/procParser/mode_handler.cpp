/*
 * Splits one text line into trimmed, non-empty fields. splitLines cuts on a separator string, or
 * into single UTF-8 characters when the separator is empty, and each handler applies it with its
 * own separator. The key-value handler splits twice, first on ":" and then each piece on " ", and
 * flattens the results into one list. The factory maps the three known modes to new handlers and
 * returns null for any other value, which the parser then reports as an error.
 */
#include "common/procParser/mode_handler.h"

#include "common/env/unicode_space.h"

namespace common::procParser {
namespace {

using common::env::TrimSpace;

// Byte length of the UTF-8 character at the start of `s`; 1 for a byte that does not begin a
// valid sequence, so that every byte lands in exactly one character.
std::size_t charLength(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  std::size_t n = 1;
  // Only the lead bytes 0xC2 to 0xF4 open longer sequences, so continuation bytes, 0xC0, 0xC1 and
  // 0xF5 upward all stay at 1.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  }
  // A sequence cut off by the end of the text counts byte by byte, so a lone 0xE2 at the end gives
  // 1.
  if (n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 1;
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) {
    return 1;
  }
  return n;
}

void appendField(std::vector<std::string>& fields, std::string_view segment) {
  segment = TrimSpace(segment);
  if (!segment.empty()) fields.emplace_back(segment);
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  text = TrimSpace(text);
  if (separator.empty()) {
    while (!text.empty()) {
      std::size_t n = charLength(text);
      appendField(fields, text.substr(0, n));
      text.remove_prefix(n);
    }
    return fields;
  }
  while (!text.empty()) {
    std::size_t at = text.find(separator);
    appendField(fields, text.substr(0, at));
    // With no separator left, the rest was the last segment: "a::b" split on ":" gives "a", an
    // empty segment that is dropped, and then "b".
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + separator.size());
  }
  return fields;
}

Line ModeKeyValueHandler::HandleLine(std::string_view line, const Config&) {
  Line result;
  // For "key: 1 2" the first split gives "key" and "1 2", and the second split yields the fields
  // "key", "1" and "2".
  for (const std::string& segment : splitLines(line, ":")) {
    for (std::string& field : splitLines(segment, " ")) result.Values.push_back(std::move(field));
  }
  return result;
}

Line ModeTabularHandler::HandleLine(std::string_view line, const Config&) {
  return Line{splitLines(line, " ")};
}

Line ModeSeparatorHandler::HandleLine(std::string_view line, const Config& config) {
  return Line{splitLines(line, config.Separator)};
}

std::shared_ptr<modeHandler> modeHandlerFactoryImpl::GetModeHandler(Mode mode) {
  switch (mode) {
    case ModeKeyValue:
      return std::make_shared<ModeKeyValueHandler>();
    case ModeTabular:
      return std::make_shared<ModeTabularHandler>();
    case ModeSeparator:
      return std::make_shared<ModeSeparatorHandler>();
  }
  // Reached for values outside the three enumerators, which Mode can hold because it is a 32-bit
  // integer.
  return nullptr;
}

}  // namespace common::procParser
