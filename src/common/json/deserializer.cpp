/*
 * Decodes JSON into a Target from a file, a string or a Reader. Every path ends in DecodeBytes,
 * which checks the target, rejects blank input or input that opens with a closing bracket, parses,
 * and reads the tree with a DecodeState. Failures are wrapped as coded errors from codes.h, each
 * carrying the lower-level cause. File errors are mapped to file codes through the errno that the
 * read error carries.
 */
#include "common/json/deserializer.h"

#include <cerrno>

#include "common/exception/exception.h"
#include "common/json/codes.h"
#include "common/json/file_io.h"
#include "common/json/impl_internal.h"
#include "common/json/node.h"

namespace common::json {

using common::exception::Error;
using common::exception::New;

namespace {

// Decodes bytes already read; `readErr` is the failure that ended the reading, if any. With
// `single`, anything but white space after the value fails.
Error DecodeBytes(const Target& target, std::string_view bytes, const Error& readErr, bool single = false) {
  if (Error err = isValidObject(target)) return err;
  // Only the four JSON white space characters are skipped; a vertical tab or form feed counts as
  // content.
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  // Input that starts with a closing bracket fails as an invalid stream before any parsing.
  if (start == std::string_view::npos || bytes[start] == '}' || bytes[start] == ']') {
    return New(kJSONInvalidStream, nullptr);
  }
  auto [node, err] = single ? ParseOnlyValue(bytes.substr(start)) : ParseFirstValue(bytes.substr(start));
  // When reading stopped early, the read failure, not the parse error it caused, becomes the
  // cause.
  if (err) return New(kJSONFailedToDeserialize, readErr ? readErr : err);
  // A document of just null leaves the target as it was and succeeds.
  if (node.is_null()) return nullptr;
  DecodeState st;
  target.Read(node, st);
  // Members that did not fit have already been skipped; only the first mismatch is reported, after
  // the whole tree is read.
  if (st.first) return New(kJSONFailedToDeserialize, st.first);
  return nullptr;
}

class deserializerJSONImpl final : public DeserializerJSON {
 public:
  Error ReadFile(Target target, std::string_view path) override {
    if (path.empty()) return New(kJSONEmptyFilePath, nullptr);
    auto [bytes, err] = ReadWholeFile(std::string(path));
    if (err) {
      // A missing file or a refused permission gets its own code; any other failure gets the
      // generic unreadable-path code.
      const std::string code = GetOsErrorMessage(err);
      return New(code.empty() ? kJSONInvalidFilePathOrUnableToRead : code, err);
    }
    return DecodeBytes(target, bytes, nullptr);
  }

  Error ReadString(Target target, std::string_view text) override {
    // Only a zero-length string counts as blank; a string of only white space fails later in
    // DecodeBytes as an invalid stream.
    if (text.empty()) return New(kJSONBlankString, nullptr);
    return DecodeBytes(target, text, nullptr);
  }
};

}  // namespace

Error Deserialize(Target target, common::io::Reader& input) {
  // A null target fails before the reader is touched, so no input is consumed.
  if (Error err = isValidObject(target)) return err;
  auto [bytes, err] = common::io::ReadAll(input);
  return DecodeBytes(target, bytes, err);
}

Error DeserializeSingle(Target target, common::io::Reader& input) {
  if (Error err = isValidObject(target)) return err;
  auto [bytes, err] = common::io::ReadAll(input);
  // The single form makes anything after the first value, other than white space, a failure.
  return DecodeBytes(target, bytes, err, true);
}

Error isValidObject(const Target& target) {
  if (target.IsNull()) return New(kJSONNotAPointerOrNil, nullptr);
  return nullptr;
}

std::string GetOsErrorMessage(const Error& err) {
  // Errors that carry no errno give 0 and so an empty code.
  switch (common::io::ErrnoOf(err)) {
    case ENOENT:
      return kJSONFileNotFound;
    case EACCES:
    case EPERM:
      return kJSONFilePermissionDenied;
    default:
      return std::string();
  }
}

std::shared_ptr<DeserializerJSON> NewDeserializerJSON() { return std::make_shared<deserializerJSONImpl>(); }

}  // namespace common::json
