/*
 * Every path goes through Serialize, which encodes indented, HTML-escaped text, adds a line feed
 * and passes it all to one Writer::Write. WriteByteStream collects that text in a string buffer.
 * WriteFile streams it into a FileReplacement, so the target changes only after Create, the write
 * and Commit succeed, in that order.
 */
#include "common/json/serializer.h"

#include "common/exception/exception.h"
#include "common/json/codes.h"
#include "common/json/file_io.h"
#include "common/json/impl_internal.h"

namespace common::json {

using common::exception::Error;
using common::exception::New;

namespace {

// Lets Serialize write straight into the replacement file.
class replacementWriter final : public common::io::Writer {
 public:
  explicit replacementWriter(FileReplacement& file) : file_(file) {}
  Error Write(std::string_view data) override { return file_.Write(data); }

 private:
  FileReplacement& file_;
};

class serializerJSONImpl final : public SerializerJSON {
 public:
  Error Write(common::io::Writer& output, Value value) override { return Serialize(output, value); }

  std::pair<std::string, Error> WriteByteStream(Value value) override {
    common::io::StringWriter buffer;
    // On failure the partly filled buffer is discarded, and the result is the empty text.
    if (Error err = Serialize(buffer, value)) return {std::string(), err};
    return {std::move(buffer.text), nullptr};
  }

  Error WriteFile(std::string_view path, Value value) override {
    if (path.empty()) return New(kJSONEmptyFilePath, nullptr);
    FileReplacement file{std::string(path)};
    if (Error err = file.Create()) return New(kErrJSONFileCreateError, err);
    replacementWriter writer(file);
    // The error is already wrapped by Serialize. The FileReplacement destructor then removes the
    // temporary file, leaving the target as it was.
    if (Error err = Serialize(writer, value)) return err;
    bool renameFailed = false;
    if (Error err = file.Commit(renameFailed)) {
      // A failed rename means the target was not replaced, which counts as a create error. A
      // failed flush or close counts as a serialize error.
      return New(renameFailed ? kErrJSONFileCreateError : kErrJSONFailedToSerialize, err);
    }
    return nullptr;
  }
};

}  // namespace

Error Serialize(common::io::Writer& output, const Value& value) {
  auto [text, err] = Encode(value, Layout::kIndented, /*escapeHTML=*/true);
  if (err) return New(kErrJSONFailedToSerialize, err);
  text += '\n';
  if (Error werr = output.Write(text)) return New(kErrJSONFailedToSerialize, werr);
  return nullptr;
}

std::shared_ptr<SerializerJSON> NewSerializerJSON() { return std::make_shared<serializerJSONImpl>(); }

}  // namespace common::json
