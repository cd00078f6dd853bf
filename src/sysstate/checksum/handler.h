#pragma once
// The change detector: whether a freshly collected record has to be reported.
#include <memory>

#include "common/exception/error.h"
#include "systemState/system_state.h"

namespace sysstate::checksum {

using common::exception::Error;

// Changed is also set whenever SnapshotExpired is.
struct ChangeState {
  bool Changed = false;
  bool SnapshotExpired = false;
  Error Err;
};

class Handler {
 public:
  virtual ~Handler() = default;
  // Compares `record` (null gives two clear flags) with the state last reported and renews that
  // state when the record is to be reported.
  virtual ChangeState ValidateDataChanged(
      const std::shared_ptr<systemState::SystemStateCollection>& record) = 0;
};

}  // namespace sysstate::checksum
