#pragma once
// Record writers that never close what they wrap.
#include <memory>
#include <string_view>

#include "common/io/io.h"

namespace common::runtime::logger {

// Passes writes to a plain byte sink; its close does nothing, so the process's standard streams
// (or a caller's sink) stay open when the logger replaces its writer.
class nopCloser : public common::io::WriteCloser {
 public:
  explicit nopCloser(std::shared_ptr<common::io::Writer> sink) : sink_(std::move(sink)) {}
  common::exception::Error Write(std::string_view data) override { return sink_->Write(data); }
  common::exception::Error Close() override { return nullptr; }

 private:
  std::shared_ptr<common::io::Writer> sink_;
};

// Drops everything written to it.
class discardWriter : public common::io::Writer {
 public:
  common::exception::Error Write(std::string_view) override { return nullptr; }
};

}  // namespace common::runtime::logger
