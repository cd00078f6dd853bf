/*
 * Renders each verb for the built-in kinds and walks a format string, handing each placeholder the
 * next argument. Each renderer appends its text for the verbs it supports, and for any other verb
 * wraps its default text as "%!x(text)". Append copies the literal text between '%' signs, reads
 * flags, width and precision, then dispatches through Arg::AppendTo. A missing verb, a missing
 * argument and leftover arguments are written into the output, not reported to the caller.
 */
#include "common/format/format.h"

#include <charconv>
#include <cmath>

#include "common/format/rfc3339.h"

namespace common::format {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A value that the verb does not apply to: "%!d(text)".
void AppendBadVerb(std::string& out, Verb verb, std::string_view rendered) {
  out += "%!";
  out += verb.letter;
  out += '(';
  out += rendered;
  out += ')';
}

void AppendHexBytes(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    // High nibble first: the byte 0x3f appends "3f".
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

template <class T>
void AppendDigits(std::string& out, T v, int base) {
  // 24 bytes hold any 64-bit value in these bases, sign included.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v, base);
  out.append(buf, res.ptr);
}

}  // namespace

void AppendNil(std::string& out) { out += "<nil>"; }

void AppendText(std::string& out, std::string_view s, Verb verb) {
  switch (verb.letter) {
    case 's':
    case 'v':
      out += s;
      return;
    case 'x':
      AppendHexBytes(out, s);
      return;
    default:
      AppendBadVerb(out, verb, s);
  }
}

namespace {

template <class T>
void AppendInteger(std::string& out, T v, Verb verb) {
  switch (verb.letter) {
    case 'd':
    case 'v':
      AppendDecimal(out, v);
      return;
    case 'x':
      AppendDigits(out, v, 16);
      return;
    // Unsupported verbs keep the decimal text: %s on 42 gives "%!s(42)".
    default: {
      std::string digits;
      AppendDecimal(digits, v);
      AppendBadVerb(out, verb, digits);
    }
  }
}

}  // namespace

void AppendInt(std::string& out, std::int64_t v, Verb verb) { AppendInteger(out, v, verb); }

void AppendUint(std::string& out, std::uint64_t v, Verb verb) { AppendInteger(out, v, verb); }

void AppendBool(std::string& out, bool v, Verb verb) {
  const char* text = v ? "true" : "false";
  if (verb.letter == 'v' || verb.letter == 's') {
    out += text;
  } else {
    AppendBadVerb(out, verb, text);
  }
}

void AppendDouble(std::string& out, double v, Verb verb) {
  std::string text;
  if (std::isnan(v)) {
    text = "NaN";
  } else if (std::isinf(v)) {
    text = v > 0 ? "+Inf" : "-Inf";
  } else {
    // Shortest round-trip digits; exponent form outside [1e-4, 1e21).
    char buf[64];
    auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(sci.ptr - buf));
    const auto e = s.find('e');
    int exp = 0;
    // from_chars accepts no leading '+', so it is skipped: "1.5e+21" reads 21.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
    // Zero always takes the fixed form; 0.0001 (exponent -4) prints fixed, 0.00001 in exponent
    // form.
    if (v != 0 && (exp < -4 || exp >= 21)) {
      text.assign(s.substr(0, e + 2));  // mantissa, "e" and the sign
      std::string_view digits = s.substr(e + 2);
      // The exponent gets at least two digits.
      if (digits.size() < 2) text += '0';
      text += digits;
    } else {
      auto fix = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
      text.assign(buf, fix.ptr);
    }
  }
  // Only %v renders a double: %d on 1.5 gives "%!d(1.5)".
  if (verb.letter == 'v') {
    out += text;
  } else {
    AppendBadVerb(out, verb, text);
  }
}

void AppendError(std::string& out, const common::exception::Error& err, Verb verb) {
  if (!err) return AppendNil(out);
  err->Format(out, verb.letter, verb.plus);
}

void AppendTime(std::string& out, Time t, Verb verb) {
  // The default form of a time: "2024-03-09 14:05:07.5 +0000 UTC".
  std::string text = FormatRFC3339(t);
  // Index 10 is the 'T' that follows a four-digit-year date.
  text[10] = ' ';
  text.pop_back();  // "Z"
  text += " +0000 UTC";
  // %v becomes %s so AppendText copies the text; %x hex-encodes it.
  AppendText(out, text, Verb{verb.letter == 'v' ? 's' : verb.letter, verb.plus});
}

void Append(std::string& out, std::string_view format, std::span<const Arg> args) {
  // Index of the next argument to consume.
  std::size_t next = 0;
  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    const std::size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    i = pct + 1;
    Verb verb;
    // Flags, width and precision are read; only '+' changes a rendering.
    while (i < n && (format[i] == '+' || format[i] == '-' || format[i] == '#' || format[i] == ' ' ||
                     format[i] == '0')) {
      if (format[i] == '+') verb.plus = true;
      ++i;
    }
    while (i < n && ((format[i] >= '0' && format[i] <= '9') || format[i] == '.')) ++i;
    // A '%' followed by nothing but flags or digits ends the output with "%!(NOVERB)".
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    verb.letter = format[i++];
    // "%%" consumes no argument.
    if (verb.letter == '%') {
      out += '%';
      continue;
    }
    // Placeholders past the last argument render "%!d(MISSING)", and scanning goes on.
    if (next >= args.size()) {
      out += "%!";
      out += verb.letter;
      out += "(MISSING)";
      continue;
    }
    args[next++].AppendTo(out, verb);
  }
  // Unused arguments are listed in default form: Sprintf("a", 1, "x") gives "a%!(EXTRA 1, x)".
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (std::size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      args[k].AppendTo(out, Verb{});
    }
    out += ')';
  }
}

std::string Vsprintf(std::string_view format, std::span<const Arg> args) {
  std::string out;
  // A guess of 16 bytes per argument.
  out.reserve(format.size() + 16 * args.size());
  Append(out, format, args);
  return out;
}

}  // namespace common::format
