#pragma once
// Providers of the streams the request is read from and the response written to.
#include <memory>

#include "common/io/io.h"

namespace common::plugin::protocol {

class PluginIOReader {
 public:
  virtual ~PluginIOReader() = default;
  // The stream the request is read from; it stays open for the life of the process.
  virtual std::shared_ptr<common::io::Reader> GetReader() const = 0;
};

class PluginIOWriter {
 public:
  virtual ~PluginIOWriter() = default;
  // The stream the response is written to; it stays open for the life of the process.
  virtual std::shared_ptr<common::io::Writer> GetWriter() const = 0;
};

// The process's standard input.
class StandardIOReaderImpl final : public PluginIOReader {
 public:
  std::shared_ptr<common::io::Reader> GetReader() const override;
};

// The process's standard output.
class StandardIOWriterImpl final : public PluginIOWriter {
 public:
  std::shared_ptr<common::io::Writer> GetWriter() const override;
};

}  // namespace common::plugin::protocol
