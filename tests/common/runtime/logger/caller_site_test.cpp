// A call site in a file of its own, for the caller tests.
#include "common/runtime/logger/log.h"

namespace common::runtime::logger::othersite {

int otherSiteLine = 0;

void LogFromOtherFile(Log& log, int extraDepth) {
  otherSiteLine = __LINE__ + 1;
  log.InfoWithLevel("", extraDepth, "from the other file");
}

}  // namespace common::runtime::logger::othersite
