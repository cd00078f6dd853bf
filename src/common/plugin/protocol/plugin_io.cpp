#include "common/plugin/protocol/plugin_io.h"

#include <unistd.h>

namespace common::plugin::protocol {

// The standard streams belong to the process, so the streams handed out never close them.
std::shared_ptr<common::io::Reader> StandardIOReaderImpl::GetReader() const {
  return common::io::FdReader(STDIN_FILENO, false);
}

std::shared_ptr<common::io::Writer> StandardIOWriterImpl::GetWriter() const {
  return common::io::FdWriter(STDOUT_FILENO);
}

}  // namespace common::plugin::protocol
