#pragma once
// The size-rotating log file of the FILE destination, with background clean-up of backups.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/format/clock.h"
#include "common/io/io.h"
#include "common/io/unique_fd.h"

namespace common::runtime::logger {

struct RotationOptions {
  std::string filename;
  std::int64_t maxBytes = 0;  // size at which the file is rotated
  int maxAgeDays = 0;         // backups older than this are removed; below 1: no age limit
  int maxBackups = 0;         // backups kept; below 1: no count limit
  bool compress = false;      // gzip backups
  format::TimePointClock clock = format::SystemNow;  // time of rotations and of the age limit
};

// Writes to `filename`, opened at the first write (directories 0755, new files 0600, an existing
// file appended to) through common::io's state-file door. Before a write that would take the file
// past `maxBytes` the file is moved to backupName(), never over an existing name, and a new one
// made with the old one's permissions, and its owner when that is the process's own user. After
// each opening a clean-up of backups runs on a thread of the writer's own; it removes and
// compresses only regular files of the process's own user. Writes are serialised.
class RotatingFileWriter : public common::io::WriteCloser {
 public:
  explicit RotatingFileWriter(RotationOptions options);
  // Finishes a clean-up that is pending or running, then closes the file.
  ~RotatingFileWriter() override;
  RotatingFileWriter(const RotatingFileWriter&) = delete;
  RotatingFileWriter& operator=(const RotatingFileWriter&) = delete;

  // Writes all of `data`, rotating first when needed. Refuses, writing nothing, data longer than
  // the limit ("write length %d exceeds maximum file size %d"); opening failures read "can't make
  // directories for new logfile: %s", "can't open new logfile: %s", "can't rename log file: %s"
  // and "error getting log file info: %s".
  common::exception::Error Write(std::string_view data) override;
  // Closes the file; a later write opens it again.
  common::exception::Error Close() override;

 private:
  common::exception::Error openExistingOrNew(std::size_t writeLength);
  common::exception::Error openNew();
  common::exception::Error rotate();
  void requestCleanup();
  void cleanupLoop();
  void cleanupOnce();

  const RotationOptions options_;
  std::mutex mutex_;  // guards file_ and size_
  common::io::UniqueFd file_;
  std::int64_t size_ = 0;

  std::mutex cleanupMutex_;  // guards the three below
  std::condition_variable cleanupWake_;
  bool cleanupPending_ = false;
  bool stopping_ = false;
  std::thread cleaner_;  // started by the first clean-up
};

}  // namespace common::runtime::logger
