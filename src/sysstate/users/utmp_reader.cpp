/*
 * Turns the raw bytes of the login-accounting file into session records. ReadUserProcesses loads
 * the file through the state-file reader with a size cap. ParseUserProcesses then walks the bytes
 * one whole record at a time, keeping only user-process entries and decoding their name, line and
 * login time.
 */
#include "sysstate/users/utmp_reader.h"

#include <cerrno>
#include <memory>

#include "common/io/io.h"
#include "common/io/state_file.h"

namespace sysstate::users {
namespace {

// Builds an unsigned little-endian number from `width` bytes at `offset`, starting at the last
// byte and shifting each earlier byte in below it; the bytes 0x07 0x00 give 7.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = width; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

// A fixed-size text field ends at its first zero byte, or fills the field.
std::string Text(std::string_view record, std::size_t offset, std::size_t size) {
  std::string_view field = record.substr(offset, size);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace

std::vector<UserProcess> ParseUserProcesses(std::string_view bytes) {
  std::vector<UserProcess> out;
  for (std::size_t at = 0; bytes.size() - at >= kRecordSize; at += kRecordSize) {
    const std::string_view record = bytes.substr(at, kRecordSize);
    // The type field is read as two unsigned bytes, then narrowed to a signed 16-bit value so that
    // it compares with the signed constant.
    if (static_cast<std::int16_t>(LittleEndian(record, kTypeOffset, 2)) != kUserProcess) continue;
    out.push_back(UserProcess{Text(record, kUserOffset, kUserSize), Text(record, kLineOffset, kLineSize),
                              LittleEndian(record, kTimeSecondsOffset, 4)});
  }
  return out;
}

std::pair<std::vector<UserProcess>, Error> ReadUserProcesses(const std::string& path) {
  auto [bytes, err] = common::io::ReadStateFile(path, kMaxRecords * kRecordSize);
  if (common::io::ErrnoOf(err) == EFBIG) {
    return {{},
            std::make_shared<common::io::PathError>("read", path, EFBIG,
                                                    "more than " + std::to_string(kMaxRecords) + " records")};
  }
  if (err != nullptr) return {{}, err};
  return {ParseUserProcesses(bytes), nullptr};
}

}  // namespace sysstate::users
