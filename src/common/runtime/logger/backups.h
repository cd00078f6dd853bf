#pragma once
// Rotated backups of a log file: their names, and which of them a clean-up removes or compresses.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/format/clock.h"

namespace common::runtime::logger {

// The path a log file is moved to at rotation: within its directory, the name without its
// extension, "-", `t` in UTC as "2024-03-09T14-05-07.004" and the extension.
std::string backupName(std::string_view filename, format::TimePoint t);

// The time stamp of a backup name of `filename` (also with ".gz" appended); none for any other name.
std::optional<format::TimePoint> backupTime(std::string_view filename, std::string_view name);

struct Backup {
  std::string name;  // entry name within the log directory
  format::TimePoint time;
};

// The backups of the log file named `filename` in the opened folder `dir`, newest first: regular
// files of the process's own user only. Unreadable folders have none.
std::vector<Backup> listBackups(int dir, std::string_view filename);

// Whether `name` in the folder `dir` is a regular file of the process's own user (a link is not).
bool ownRegularFile(int dir, const std::string& name);

struct CleanupPlan {
  std::vector<std::string> remove;
  std::vector<std::string> compress;
};

// What a clean-up does with `backups` (newest first): beyond the newest `maxBackups` (a backup
// and its ".gz" twin counting as one) and older than `maxAgeDays` days before `now` they are
// removed; with `compress` the remaining uncompressed ones are compressed. A limit below 1 is off.
CleanupPlan planCleanup(const std::vector<Backup>& backups, int maxBackups, int maxAgeDays, bool compress,
                        format::TimePoint now);

}  // namespace common::runtime::logger
