/*
 * Names rotated copies of a log file, recognises such names again, lists them in a directory and
 * decides which ones to delete or compress. backupName builds "<name>-<stamp><ext>" from the
 * formatted time, and backupTime reverses this through ParseStamp, also accepting a trailing
 * ".gz". listBackups keeps only names that parse and are the user's own regular files, newest
 * first. planCleanup relies on that order to apply its count limit before its age limit.
 */
#include "common/runtime/logger/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "common/format/cursor.h"
#include "common/format/rfc3339.h"
#include "common/runtime/logger/text_format.h"
#include "common/runtime/util/path.h"

namespace common::runtime::logger {
namespace {

constexpr std::string_view kCompressed = ".gz";
// The stamp is the first kStampLength characters of formatTime's output, which ends at the
// milliseconds.
constexpr std::size_t kStampLength = 23;  // 2024-03-09T14-05-07.004

// The extension of the last path element, dot included; empty when it has none.
std::string_view Extension(std::string_view base) {
  // For "app.log" this gives ".log", and a name without a dot gives an empty extension.
  const std::size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

// Name of a file without its extension, and the extension.
std::pair<std::string, std::string> PrefixAndExtension(std::string_view filename) {
  const std::string base = util::BasePath(filename);
  const std::string_view ext = Extension(base);
  // For "logs/app.log" the pair is "app-" and ".log".
  return {base.substr(0, base.size() - ext.size()) + "-", std::string(ext)};
}

std::optional<format::TimePoint> ParseStamp(std::string_view s) {
  // A fixed length rejects any name that carries extra text before the digits are parsed.
  if (s.size() != kStampLength) return std::nullopt;
  int year, month, day, hour, minute, second, milli;
  format::Cursor c(s);
  if (!c.Number(4, 4, year) || !c.Char('-') || !c.Number(2, 2, month) || !c.Char('-') ||
      !c.Number(2, 2, day) || !c.Char('T') || !c.Number(2, 2, hour) || !c.Char('-') ||
      !c.Number(2, 2, minute) || !c.Char('-') || !c.Number(2, 2, second) || !c.Char('.') ||
      !c.Number(3, 3, milli)) {
    return std::nullopt;
  }
  // The Cursor only bounds the digit counts, so field ranges are checked here, with DaysInMonth
  // rejecting a day past the end of its month.
  if (month < 1 || month > 12 || day < 1 || day > format::DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const std::int64_t days =
      common::format::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  using namespace std::chrono;
  // The stamp is read as UTC, counted in days from the clock's epoch plus the time of day, with no
  // zone offset.
  return format::TimePoint(duration_cast<system_clock::duration>(days * 24h + hours(hour) + minutes(minute) +
                                                                 seconds(second) + milliseconds(milli)));
}

}  // namespace

std::string backupName(std::string_view filename, format::TimePoint t) {
  const auto [prefix, ext] = PrefixAndExtension(filename);
  std::string stamp;
  formatTime(stamp, t);  // "2024/03/09 14:05:07.004211"
  std::string name = prefix;
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char c = stamp[i];
    // "/" and ":" become "-" and the space becomes "T", so the name holds no path separators or
    // colons.
    name += c == '/' || c == ':' ? '-' : c == ' ' ? 'T' : c;
  }
  return util::JoinPath(util::DirPath(filename), name + ext);
}

std::optional<format::TimePoint> backupTime(std::string_view filename, std::string_view name) {
  const auto [prefix, ext] = PrefixAndExtension(filename);
  if (name.ends_with(kCompressed)) name.remove_suffix(kCompressed.size());
  // The length check guards the substr below when the prefix and the extension overlap in a short
  // name.
  if (!name.starts_with(prefix) || !name.ends_with(ext) || name.size() < prefix.size() + ext.size()) {
    return std::nullopt;
  }
  return ParseStamp(name.substr(prefix.size(), name.size() - prefix.size() - ext.size()));
}

std::vector<Backup> listBackups(int dir, std::string_view filename) {
  std::vector<Backup> backups;
  // A descriptor of its own: the listing moves its offset.
  const int own = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened yields an empty list, not an error.
  if (own < 0) return backups;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(own), &::closedir);
  if (!d) {
    ::close(own);
    return backups;
  }
  while (const dirent* entry = ::readdir(d.get())) {
    const std::string name = entry->d_name;
    const auto time = backupTime(filename, name);
    // The name is matched before the stat, so unrelated entries cost no system call, and links and
    // other users' files are skipped.
    if (!time || !ownRegularFile(dir, name)) continue;
    backups.push_back(Backup{name, *time});
  }
  // The stable sort keeps the listing order among backups with equal stamps, such as a file and
  // its ".gz" twin.
  std::stable_sort(backups.begin(), backups.end(),
                   [](const Backup& a, const Backup& b) { return a.time > b.time; });
  return backups;
}

bool ownRegularFile(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == ::geteuid();
}

CleanupPlan planCleanup(const std::vector<Backup>& backups, int maxBackups, int maxAgeDays, bool compress,
                        format::TimePoint now) {
  CleanupPlan plan;
  std::vector<const Backup*> kept;
  std::set<std::string_view> counted;  // names without ".gz": a backup and its twin count once
  for (const Backup& b : backups) {
    std::string_view plain = b.name;
    if (plain.ends_with(kCompressed)) plain.remove_suffix(kCompressed.size());
    counted.insert(plain);
    // With maxBackups 2 and the names a, a.gz, b, c: a and a.gz count as one, b makes two, and c
    // makes three and is removed.
    if (maxBackups > 0 && counted.size() > static_cast<std::size_t>(maxBackups)) {
      plan.remove.push_back(b.name);
    } else {
      kept.push_back(&b);
    }
  }
  // This is computed even when the age limit is off, but it is used only when maxAgeDays is above
  // 0.
  const format::TimePoint cutoff = now - std::chrono::hours(24) * maxAgeDays;
  for (const Backup* b : kept) {
    if (maxAgeDays > 0 && b->time < cutoff) {
      plan.remove.push_back(b->name);
    } else if (compress && !b->name.ends_with(kCompressed)) {
      plan.compress.push_back(b->name);
    }
  }
  return plan;
}

}  // namespace common::runtime::logger
