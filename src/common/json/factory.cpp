/*
 * Hands out the reader and writer from this package's internal constructors, forwarding each call
 * unchanged.
 */
#include "common/json/factory.h"

#include "common/json/impl_internal.h"

namespace common::json {

std::shared_ptr<DeserializerJSON> FactoryJSONImpl::GetDeserializerJSON() { return NewDeserializerJSON(); }
std::shared_ptr<SerializerJSON> FactoryJSONImpl::GetSerializerJSON() { return NewSerializerJSON(); }

}  // namespace common::json
