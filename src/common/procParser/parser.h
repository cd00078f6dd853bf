#pragma once
// The line parser: a stream split into lines, lines into fields, lines keyed by one field.
#include <memory>
#include <optional>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/procParser/data.h"
#include "common/procParser/mode_handler.h"
#include "common/procParser/proc_reader.h"

namespace common::procParser {

using common::exception::Error;

class Parser {
 public:
  virtual ~Parser() = default;
  // The lines of `stream` split by config.ParserMode, keyed by field config.KeyField; or no Data
  // and the plain error "index out of range" when a line with fields lacks that field, or an
  // error naming a mode without handler (reported before reading). Does not close `stream`.
  virtual std::pair<std::optional<Data>, Error> Parse(const Config& config, io::ReadCloser& stream) = 0;
};

// The factories a parser takes its line handler and its line reader from.
struct ParserDependencies {
  std::shared_ptr<modeHandlerFactory> handler_factory;
  std::shared_ptr<procReaderFactory> reader_factory;

  std::shared_ptr<modeHandler> GetModeHandler(Mode mode) { return handler_factory->GetModeHandler(mode); }
  std::unique_ptr<procReader> GetReader(const Config& config, io::ReadCloser& stream) {
    return reader_factory->GetReader(config, stream);
  }
};

// A parser over the given factories.
std::shared_ptr<Parser> NewParser(ParserDependencies deps);

class ParserFactory {
 public:
  virtual ~ParserFactory() = default;
  virtual std::shared_ptr<Parser> GetParser() = 0;
};

// Parsers over modeHandlerFactoryImpl and procReaderFactoryImpl.
class ParserFactoryImpl : public ParserFactory {
 public:
  std::shared_ptr<Parser> GetParser() override;
};

}  // namespace common::procParser
