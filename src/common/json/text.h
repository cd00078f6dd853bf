#pragma once
// JSON text primitives shared by the JSON writer and the structured log encoder.
#include <string>
#include <string_view>

namespace common::json {

// Appends `s` as a JSON string literal, quotation marks included. Escapes '"' and '\\', writes
// \n \r \t \b \f, other control bytes as \u00xx (lower-case hex), U+2028/U+2029 as \u2028/\u2029 and
// each byte that is not part of valid UTF-8 as \ufffd; with `escapeHTML` also '<' '>' '&' as
// \u003c \u003e \u0026.
void AppendString(std::string& out, std::string_view s, bool escapeHTML);

// Appends the shortest text that reads back as `v`: plain decimal when |v| is 0 or in [1e-6, 1e21),
// otherwise exponent form without leading exponent zeros ("1e+21", "1e-7"). Returns false and
// appends nothing for NaN and infinities.
bool AppendNumber(std::string& out, double v);

}  // namespace common::json
