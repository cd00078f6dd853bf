#pragma once
// Settings and results of the line parser.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace common::procParser {

// How a line is split into fields. Other values are representable and have no line handler.
enum Mode : std::int32_t {
  ModeKeyValue = 10,   // split on ":", then every segment on " "
  ModeTabular = 20,    // split on " "
  ModeSeparator = 30,  // split on Config::Separator
};

struct Config {
  Mode ParserMode{};
  bool IgnoreNewLine = false;  // skip lines that are completely empty
  std::int32_t KeyField = 0;   // index of the field that keys a line in Data::Map
  std::string Separator;       // used by ModeSeparator only
};

// The fields of one line, in order.
struct Line {
  std::vector<std::string> Values;
  bool operator==(const Line&) const = default;
};

struct Data {
  std::vector<Line> Lines;          // every line read, in input order, also those without fields
  std::map<std::string, Line> Map;  // key field -> the last line with that key
};

}  // namespace common::procParser
