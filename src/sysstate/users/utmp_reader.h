#pragma once
// A reader of the login-accounting file in the C library's utmp format of the 32-bit target:
// fixed little-endian records of 384 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/exception/error.h"

namespace sysstate::users {

using common::exception::Error;

inline constexpr const char* kUtmpPath = "/var/run/utmp";

// Record layout: byte offsets and sizes of the fields read.
inline constexpr std::size_t kRecordSize = 384;
inline constexpr std::size_t kTypeOffset = 0;  // int16
inline constexpr std::size_t kLineOffset = 8;  // char[32]
inline constexpr std::size_t kLineSize = 32;
inline constexpr std::size_t kUserOffset = 44;  // char[32]
inline constexpr std::size_t kUserSize = 32;
inline constexpr std::size_t kTimeSecondsOffset = 340;  // 32 bits, read unsigned (below)
inline constexpr std::int16_t kUserProcess = 7;
// Most records read: far more than a device has sessions, and the answer and the memory it takes
// stay small however large the file grows.
inline constexpr std::size_t kMaxRecords = 4096;

// One login session as the accounting file records it.
struct UserProcess {
  std::string User;  // login name
  std::string Line;  // terminal line
  // Since the Unix epoch. The format keeps 32 bits, and the C library stores the low 32 bits of
  // seconds past 2038: read unsigned, they reach 2106, and nothing real was stored before 1970.
  std::uint32_t LoginSeconds = 0;
};

// The user-process records of `bytes` in their order; a partial last record is ignored.
std::vector<UserProcess> ParseUserProcesses(std::string_view bytes);

// The user-process records of the file at `path`, read whole (a regular file, opened as
// common::io::OpenStateFile allows); or none and the opening or reading error ("open PATH: TEXT",
// "read PATH: more than 4096 records" for a larger file).
std::pair<std::vector<UserProcess>, Error> ReadUserProcesses(const std::string& path);

}  // namespace sysstate::users
