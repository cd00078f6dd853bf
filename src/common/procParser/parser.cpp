/*
 * Parses a stream by pulling lines from a reader, splitting each line with the handler for the
 * configured mode, and collecting the results in Data. The handler and the reader come from the
 * injected factories, and the handler is fetched and checked before any reading. Every line goes
 * into Lines. Only lines with fields are keyed into Map, where a later line with a duplicate key
 * replaces the earlier one.
 */
#include "common/procParser/parser.h"

#include <string>

namespace common::procParser {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;

std::pair<std::string, Error> getKeyValue(const Line& line, std::int32_t keyField) {
  // Negative and too-large indexes both fail, for example KeyField 2 on a two-field line.
  if (keyField < 0 || static_cast<std::size_t>(keyField) >= line.Values.size()) {
    return {"", Plain("index out of range")};
  }
  return {line.Values[static_cast<std::size_t>(keyField)], nullptr};
}

class simpleParser : public Parser {
 public:
  explicit simpleParser(ParserDependencies deps) : deps_(std::move(deps)) {}

  std::pair<std::optional<Data>, Error> Parse(const Config& config, io::ReadCloser& stream) override {
    std::shared_ptr<modeHandler> handler = deps_.GetModeHandler(config.ParserMode);
    if (!handler) {
      return {std::nullopt, Plain("unknown parser mode " + std::to_string(config.ParserMode))};
    }
    std::unique_ptr<procReader> reader = deps_.GetReader(config, stream);
    Data data;
    for (;;) {
      auto [text, err] = reader->ReadLine();
      if (err) {
        // Only the end-of-file message ends parsing with Data, and any other reader error aborts
        // with none.
        if (MessageOf(err) != kEndOfFile) return {std::nullopt, err};
        return {std::move(data), nullptr};
      }
      if (config.IgnoreNewLine && text.empty()) continue;
      Line line = handler->HandleLine(text, config);
      if (!line.Values.empty()) {
        auto [key, keyErr] = getKeyValue(line, config.KeyField);
        if (keyErr) return {std::nullopt, keyErr};
        data.Map.insert_or_assign(std::move(key), line);
      }
      data.Lines.push_back(std::move(line));
    }
  }

 private:
  ParserDependencies deps_;
};

}  // namespace

std::shared_ptr<Parser> NewParser(ParserDependencies deps) {
  return std::make_shared<simpleParser>(std::move(deps));
}

std::shared_ptr<Parser> ParserFactoryImpl::GetParser() {
  return NewParser({std::make_shared<modeHandlerFactoryImpl>(), std::make_shared<procReaderFactoryImpl>()});
}

}  // namespace common::procParser
