#pragma once
// The stateless implementations behind FactoryJSONImpl; code outside this package uses the factory.
#include <memory>

#include "common/json/deserializer.h"
#include "common/json/serializer.h"

namespace common::json {

std::shared_ptr<DeserializerJSON> NewDeserializerJSON();
std::shared_ptr<SerializerJSON> NewSerializerJSON();

}  // namespace common::json
