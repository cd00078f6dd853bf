#pragma once
// Assembly of a structured record's content: the event and the resource from the request context.
#include <optional>
#include <string>
#include <string_view>

#include "common/contextutil/context.h"
#include "common/runtime/logger/caller.h"
#include "common/runtime/logger/record.h"

namespace common::runtime::logger {

// The identifiers of `ctx` (none: no context), with `transaction` as correlation identifier when
// the context carries no transaction identifier.
Resource getResourceFromContext(const contextutil::Context* ctx, std::string_view transaction);

// An event holding `message` and, when the logger has a data item, that item as its only Data
// entry, with the resource of `ctx` and `transaction`.
LogContent structureLogData(std::string message, const std::optional<eventData>& data,
                            const contextutil::Context* ctx, std::string_view transaction);

}  // namespace common::runtime::logger
