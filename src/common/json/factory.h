#pragma once
// The factory through which components obtain the JSON reader and writer, so tests can replace them.
#include <memory>

#include "common/json/deserializer.h"
#include "common/json/serializer.h"

namespace common::json {

class FactoryJSON {
 public:
  virtual ~FactoryJSON() = default;
  // A new reader of JSON documents.
  virtual std::shared_ptr<DeserializerJSON> GetDeserializerJSON() = 0;
  // A new writer of JSON documents.
  virtual std::shared_ptr<SerializerJSON> GetSerializerJSON() = 0;
};

// The factory of the stateless reader and writer of this package.
class FactoryJSONImpl final : public FactoryJSON {
 public:
  std::shared_ptr<DeserializerJSON> GetDeserializerJSON() override;
  std::shared_ptr<SerializerJSON> GetSerializerJSON() override;
};

}  // namespace common::json
