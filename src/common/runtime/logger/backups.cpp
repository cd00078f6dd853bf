#include "common/runtime/logger/backups.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

#include "common/format/rfc3339.h"
#include "common/runtime/logger/text_format.h"
#include "common/runtime/util/path.h"

namespace common::runtime::logger {
namespace {

constexpr std::string_view kCompressed = ".gz";
constexpr std::size_t kStampLength = 23;  // 2024-03-09T14-05-07.004

// The extension of the last path element, dot included; empty when it has none.
std::string_view Extension(std::string_view base) {
  const std::size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

// Name of a file without its extension, and the extension.
std::pair<std::string, std::string> PrefixAndExtension(std::string_view filename) {
  const std::string base = util::BasePath(filename);
  const std::string_view ext = Extension(base);
  return {base.substr(0, base.size() - ext.size()) + "-", std::string(ext)};
}

std::optional<unsigned> Digits(std::string_view text, std::size_t pos, std::size_t count) {
  unsigned v = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return v;
}

std::optional<TimePoint> ParseStamp(std::string_view s) {
  if (s.size() != kStampLength) return std::nullopt;
  for (auto [pos, sep] : {std::pair{4, '-'}, {7, '-'}, {10, 'T'}, {13, '-'}, {16, '-'}, {19, '.'}}) {
    if (s[static_cast<std::size_t>(pos)] != sep) return std::nullopt;
  }
  const auto year = Digits(s, 0, 4), month = Digits(s, 5, 2), day = Digits(s, 8, 2), hour = Digits(s, 11, 2),
             minute = Digits(s, 14, 2), second = Digits(s, 17, 2), milli = Digits(s, 20, 3);
  if (!year || !month || !day || !hour || !minute || !second || !milli) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  const std::int64_t days = common::format::DaysFromCivil(*year, *month, *day);
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  common::format::CivilFromDays(days, y, m, d);
  if (m != *month || d != *day) return std::nullopt;  // no such day in that month
  using namespace std::chrono;
  return TimePoint(duration_cast<system_clock::duration>(days * 24h + hours(*hour) + minutes(*minute) +
                                                         seconds(*second) + milliseconds(*milli)));
}

}  // namespace

std::string backupName(std::string_view filename, TimePoint t) {
  const auto [prefix, ext] = PrefixAndExtension(filename);
  std::string stamp;
  formatTime(stamp, t);  // "2024/03/09 14:05:07.004211"
  std::string name = prefix;
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char c = stamp[i];
    name += c == '/' || c == ':' ? '-' : c == ' ' ? 'T' : c;
  }
  return util::JoinPath(util::DirPath(filename), name + ext);
}

std::optional<TimePoint> backupTime(std::string_view filename, std::string_view name) {
  const auto [prefix, ext] = PrefixAndExtension(filename);
  if (name.ends_with(kCompressed)) name.remove_suffix(kCompressed.size());
  if (!name.starts_with(prefix) || !name.ends_with(ext) || name.size() < prefix.size() + ext.size()) {
    return std::nullopt;
  }
  return ParseStamp(name.substr(prefix.size(), name.size() - prefix.size() - ext.size()));
}

std::vector<Backup> listBackups(const std::string& filename) {
  const std::string dir = util::DirPath(filename);
  std::vector<Backup> backups;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
  if (!d) return backups;
  while (const dirent* entry = ::readdir(d.get())) {
    const std::string_view name = entry->d_name;
    const auto time = backupTime(filename, name);
    if (!time) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d.get()), entry->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
    backups.push_back(Backup{std::string(name), *time});
  }
  std::stable_sort(backups.begin(), backups.end(),
                   [](const Backup& a, const Backup& b) { return a.time > b.time; });
  return backups;
}

CleanupPlan planCleanup(const std::vector<Backup>& backups, int maxBackups, int maxAgeDays, bool compress,
                        TimePoint now) {
  CleanupPlan plan;
  std::vector<const Backup*> kept;
  std::set<std::string_view> counted;  // names without ".gz": a backup and its twin count once
  for (const Backup& b : backups) {
    std::string_view plain = b.name;
    if (plain.ends_with(kCompressed)) plain.remove_suffix(kCompressed.size());
    counted.insert(plain);
    if (maxBackups > 0 && counted.size() > static_cast<std::size_t>(maxBackups)) {
      plan.remove.push_back(b.name);
    } else {
      kept.push_back(&b);
    }
  }
  const TimePoint cutoff = now - std::chrono::hours(24) * maxAgeDays;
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
