#pragma once
// Reading JSON documents from files, texts and streams into records and maps.
#include <string>
#include <string_view>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/json/value.h"

namespace common::json {

class DeserializerJSON {
 public:
  virtual ~DeserializerJSON() = default;
  // Reads the file at `path` into `target`. Fails with "JSONEmptyFilePath" for an empty path;
  // "JSONFileNotFound", "JSONFilePermissionDenied" or "JSONInvalidFilePathOrUnableToRead" around
  // the operating-system error when the file cannot be read; else as Deserialize.
  virtual common::exception::Error ReadFile(Target target, std::string_view path) = 0;
  // Reads `text` into `target`; "JSONBlankString" for the empty text, else as Deserialize.
  virtual common::exception::Error ReadString(Target target, std::string_view text) = 0;
};

// Reads the first JSON value of `input` into `target`; what follows it is not examined.
// "JSONNotAPointerOrNil" for a null target; "JSONInvalidStream" when the input holds only white
// space, cannot be read, or starts with "}" or "]"; "JSONFailedToDeserialize" around the decoder's
// error for a malformed or truncated document or a value of the wrong type (the other members are
// still read then). A document that is null changes nothing.
common::exception::Error Deserialize(Target target, common::io::Reader& input);

// As Deserialize, but the input must hold that one value: anything other than white space after
// it fails with "JSONFailedToDeserialize" and fills nothing.
common::exception::Error DeserializeSingle(Target target, common::io::Reader& input);

// "JSONNotAPointerOrNil" when `target` is null, else none.
common::exception::Error isValidObject(const Target& target);

// "JSONFileNotFound" or "JSONFilePermissionDenied" for an operating-system error meaning that a
// file does not exist or may not be opened; the empty text for any other error.
std::string GetOsErrorMessage(const common::exception::Error& err);

}  // namespace common::json
