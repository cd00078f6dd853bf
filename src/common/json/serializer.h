#pragma once
// Writing records and maps as JSON documents to streams, byte buffers and files.
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/json/value.h"

namespace common::json {

class SerializerJSON {
 public:
  virtual ~SerializerJSON() = default;
  // Serialize(output, value).
  virtual common::exception::Error Write(common::io::Writer& output, Value value) = 0;
  // The bytes that Serialize writes, final line feed included.
  virtual std::pair<std::string, common::exception::Error> WriteByteStream(Value value) = 0;
  // Replaces the file at `path` by the serialized value, atomically: on any failure the old file
  // stays as it was. "JSONEmptyFilePath" for an empty path; "ErrJSONFileCreateError" around the
  // operating-system error when the file cannot be created or replaced; else as Serialize.
  // REQUIRES: no other writer of `path` runs at the same time (hold its lock): writers of one path
  // share one temporary file name, so that a killed writer leaves at most one file behind.
  virtual common::exception::Error WriteFile(std::string_view path, Value value) = 0;
};

// Writes `value` as indented JSON ("<", ">" and "&" escaped) and a line feed to `output` in one
// write; "ErrJSONFailedToSerialize" around the encoder's or the writer's error.
common::exception::Error Serialize(common::io::Writer& output, const Value& value);

}  // namespace common::json
