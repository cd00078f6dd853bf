#pragma once
// Base64 text of binary data, as carried in the bodies of error responses.
#include <string>
#include <string_view>

namespace common::pluginUtils {

// `data` in standard Base64: the RFC 4648 alphabet with "=" padding and no line breaks.
std::string Base64Encode(std::string_view data);

}  // namespace common::pluginUtils
