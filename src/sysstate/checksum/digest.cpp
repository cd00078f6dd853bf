/*
 * Hashes the bytes with the MD5Init/MD5Update/MD5Final routines from <md5.h> and writes the
 * 16-byte digest as 32 lower-case hex digits.
 */
#include "sysstate/checksum/digest.h"

#include <md5.h>

#include <cstdint>

namespace sysstate::checksum {

std::string MD5Hex(std::string_view data) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  std::uint8_t digest[MD5_DIGEST_LENGTH];
  MD5Final(digest, &ctx);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * MD5_DIGEST_LENGTH);
  // High nibble first: byte 0xa3 gives 'a' (b >> 4 is 10), then '3' (b & 0xf).
  for (std::uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xf];
  }
  return hex;
}

}  // namespace sysstate::checksum
