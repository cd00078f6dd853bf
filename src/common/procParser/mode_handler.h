#pragma once
// Splitting one line into fields, by parser mode.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/procParser/data.h"

namespace common::procParser {

// The segments of `text` between occurrences of `separator` (single UTF-8 characters for an empty
// separator), each without surrounding Unicode white space, empty ones dropped. The text is
// trimmed first, so a blank text gives no fields.
std::vector<std::string> splitLines(std::string_view text, std::string_view separator);

class modeHandler {
 public:
  virtual ~modeHandler() = default;
  // The fields of `line`.
  virtual Line HandleLine(std::string_view line, const Config& config) = 0;
};

// Fields split on ":", and each of those again on " ".
class ModeKeyValueHandler : public modeHandler {
 public:
  Line HandleLine(std::string_view line, const Config& config) override;
};

// Fields split on " ".
class ModeTabularHandler : public modeHandler {
 public:
  Line HandleLine(std::string_view line, const Config& config) override;
};

// Fields split on config.Separator.
class ModeSeparatorHandler : public modeHandler {
 public:
  Line HandleLine(std::string_view line, const Config& config) override;
};

class modeHandlerFactory {
 public:
  virtual ~modeHandlerFactory() = default;
  // The handler of `mode`, or null when the mode has none.
  virtual std::shared_ptr<modeHandler> GetModeHandler(Mode mode) = 0;
};

// ModeKeyValue, ModeTabular and ModeSeparator to their handlers; null for any other value.
class modeHandlerFactoryImpl : public modeHandlerFactory {
 public:
  std::shared_ptr<modeHandler> GetModeHandler(Mode mode) override;
};

}  // namespace common::procParser
