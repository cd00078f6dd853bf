/*
 * Implements FileUtil by opening the named file through the environment's file reader and passing
 * the stream to the parser in separator mode. The reader is closed once parsing returns.
 */
#include "sysstate/util/file_util.h"

namespace sysstate::util {
namespace {

class fileUtilImpl : public FileUtil {
 public:
  fileUtilImpl(std::shared_ptr<common::env::Env> env, std::shared_ptr<common::procParser::Parser> parser)
      : env_(std::move(env)), parser_(std::move(parser)) {}

  std::pair<std::optional<common::procParser::Data>, Error> GetData(const std::string& fileName,
                                                                    const std::string& separator) override {
    auto [reader, err] = env_->GetFileReader(fileName);
    // A reader that comes back null without an error gives neither data nor an error, so callers
    // have to test both.
    if (err != nullptr || reader == nullptr) return {std::nullopt, err};
    common::procParser::Config config;
    config.ParserMode = common::procParser::ModeSeparator;
    config.IgnoreNewLine = false;
    // Field 0 is the key: the line "sudo:x:27:a,b" split at ":" is keyed "sudo".
    config.KeyField = 0;
    config.Separator = separator;
    auto result = parser_->Parse(config, *reader);
    reader->Close();
    return result;
  }

 private:
  std::shared_ptr<common::env::Env> env_;
  std::shared_ptr<common::procParser::Parser> parser_;
};

}  // namespace

std::shared_ptr<FileUtil> NewFileUtil(std::shared_ptr<common::env::Env> env,
                                      std::shared_ptr<common::procParser::Parser> parser) {
  return std::make_shared<fileUtilImpl>(std::move(env), std::move(parser));
}

}  // namespace sysstate::util
