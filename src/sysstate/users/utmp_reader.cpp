#include "sysstate/users/utmp_reader.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "common/io/io.h"

namespace sysstate::users {
namespace {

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
    if (static_cast<std::int16_t>(LittleEndian(record, kTypeOffset, 2)) != kUserProcess) continue;
    out.push_back(UserProcess{Text(record, kUserOffset, kUserSize), Text(record, kLineOffset, kLineSize),
                              LittleEndian(record, kTimeSecondsOffset, 4)});
  }
  return out;
}

std::pair<std::vector<UserProcess>, Error> ReadUserProcesses(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {{}, std::make_shared<common::io::PathError>("open", path, errno)};
  auto reader = common::io::FdReader(fd, true);
  auto [bytes, err] = common::io::ReadAll(*reader);
  reader->Close();
  if (err != nullptr) return {{}, err};
  return {ParseUserProcesses(bytes), nullptr};
}

}  // namespace sysstate::users
