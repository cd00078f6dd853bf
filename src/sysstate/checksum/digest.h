#pragma once
// The digest that identifies a reported state.
#include <string>
#include <string_view>

namespace sysstate::checksum {

// The MD5 digest (RFC 1321) of `data` as 32 lower-case hexadecimal digits.
std::string MD5Hex(std::string_view data);

}  // namespace sysstate::checksum
