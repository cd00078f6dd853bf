// The line parser over any stream, in every mode. The first bytes of the input set the parse:
// byte 0 the mode (10, 20, 30, or the byte itself, a mode without handler), byte 1 whether empty
// lines are skipped, byte 2 the key field (signed), byte 3 the separator's length (0 to 3) and
// the bytes after it the separator; the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/env/unicode_space.h"
#include "common/exception/error.h"
#include "common/procParser/parser.h"
#include "fuzz/support/check.h"
#include "fuzz/support/input.h"
#include "fuzz/support/piece_reader.h"

namespace {

namespace pp = common::procParser;
using fuzz::Check;

std::uint8_t Take(std::string_view& input) {
  if (input.empty()) return 0;
  const auto byte = static_cast<std::uint8_t>(input.front());
  input.remove_prefix(1);
  return byte;
}

pp::Config ConfigFrom(std::string_view& input) {
  pp::Config config;
  const std::uint8_t mode = Take(input);
  const pp::Mode modes[] = {pp::ModeKeyValue, pp::ModeTabular, pp::ModeSeparator,
                            static_cast<pp::Mode>(mode)};
  config.ParserMode = modes[mode % 4];
  config.IgnoreNewLine = Take(input) % 2 == 1;
  config.KeyField = static_cast<std::int8_t>(Take(input));
  const std::size_t length = std::min<std::size_t>(Take(input) % 4, input.size());
  config.Separator = std::string(input.substr(0, length));
  input.remove_prefix(length);
  return config;
}

// The lines the stream holds: split at line feeds, a carriage return before one dropped; a last
// line without line feed only when not empty; empty lines dropped when the parse skips them.
std::vector<std::string_view> ExpectedLines(std::string_view text, bool ignoreEmpty) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!(ignoreEmpty && line.empty())) lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Texts that never occur inside a field of `mode`.
std::vector<std::string_view> Separators(const pp::Config& config) {
  switch (config.ParserMode) {
    case pp::ModeKeyValue:
      return {":", " "};
    case pp::ModeTabular:
      return {" "};
    default:
      return {config.Separator};
  }
}

void CheckData(const pp::Config& config, const pp::Data& data, std::string_view text) {
  const auto lines = ExpectedLines(text, config.IgnoreNewLine);
  Check(data.Lines.size() == lines.size(), "line count differs from the line feeds of the input");
  const auto separators = Separators(config);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const std::string& field : data.Lines[i].Values) {
      Check(!field.empty(), "an empty field");
      Check(common::env::TrimSpace(field) == field, "a field with surrounding white space");
      Check(lines[i].find(field) != std::string_view::npos, "a field that is not part of its line");
      for (std::string_view sep : separators) {
        Check(sep.empty() || field.find(sep) == std::string::npos, "a field holding its separator");
      }
    }
  }
  const auto key = static_cast<std::size_t>(config.KeyField);
  for (const auto& [name, line] : data.Map) {
    Check(key < line.Values.size() && line.Values[key] == name, "a line keyed by another field");
    // The map holds the last line with the key.
    const pp::Line* last = nullptr;
    for (const auto& candidate : data.Lines) {
      if (key < candidate.Values.size() && candidate.Values[key] == name) last = &candidate;
    }
    Check(last != nullptr && *last == line, "a key mapped to a line other than its last one");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::AsText(data, size);
  const pp::Config config = ConfigFrom(input);
  fuzz::PieceReader stream{std::string(input)};
  auto [parsed, err] = pp::ParserFactoryImpl().GetParser()->Parse(config, stream);
  Check(parsed.has_value() != (err != nullptr), "data and error both present or both absent");
  if (parsed) CheckData(config, *parsed, input);
  return 0;
}
