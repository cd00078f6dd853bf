#pragma once
// The collection pipeline as the collection route sees it.
#include <memory>
#include <utility>

#include "common/exception/error.h"
#include "systemState/system_state.h"

namespace sysstate::model {

using common::exception::Error;

class Provider {
 public:
  virtual ~Provider() = default;
  // The record to report, or null when nothing changed since the last report; an error or none.
  virtual std::pair<std::shared_ptr<systemState::SystemStateCollection>, Error> Process(
      const systemState::SystemstateContext& context) = 0;
};

}  // namespace sysstate::model
