#include "common/app/build_time.h"

#include <array>
#include <cstdint>

#include "common/format/format.h"

namespace common::app {
namespace {

using common::format::Time;

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the text; every step fails once one has failed.
class scanner {
 public:
  explicit scanner(std::string_view text) : rest_(text) {}

  void Literal(std::string_view want) {
    if (ok_ && rest_.starts_with(want)) {
      rest_.remove_prefix(want.size());
    } else {
      ok_ = false;
    }
  }
  // The index of the name in `names` that the text continues with.
  template <std::size_t N>
  int Name(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; ok_ && i < N; ++i) {
      if (rest_.starts_with(names[i])) {
        rest_.remove_prefix(names[i].size());
        return static_cast<int>(i);
      }
    }
    ok_ = false;
    return 0;
  }
  // Exactly `digits` decimal digits.
  int Number(int digits) {
    int v = 0;
    for (int i = 0; i < digits; ++i) {
      if (!ok_ || rest_.empty() || rest_[0] < '0' || rest_[0] > '9') {
        ok_ = false;
        return 0;
      }
      v = v * 10 + (rest_[0] - '0');
      rest_.remove_prefix(1);
    }
    return v;
  }
  // +1 for "+", -1 for "-".
  int Sign() {
    if (ok_ && !rest_.empty() && (rest_[0] == '+' || rest_[0] == '-')) {
      const int sign = rest_[0] == '+' ? 1 : -1;
      rest_.remove_prefix(1);
      return sign;
    }
    ok_ = false;
    return 1;
  }
  bool Done() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int month, int year) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDaysIn[month - 1];
}

}  // namespace

std::pair<Time, common::exception::Error> ParseRFC1123Z(std::string_view text) {
  scanner s(text);
  s.Name(kDays);  // the weekday is not checked against the date
  s.Literal(", ");
  const int day = s.Number(2);
  s.Literal(" ");
  const int month = s.Name(kMonths) + 1;
  s.Literal(" ");
  const int year = s.Number(4);
  s.Literal(" ");
  const int hour = s.Number(2);
  s.Literal(":");
  const int minute = s.Number(2);
  s.Literal(":");
  const int second = s.Number(2);
  s.Literal(" ");
  const int zoneSign = s.Sign();
  const int zoneHours = s.Number(2);
  const int zoneMinutes = s.Number(2);
  if (!s.Done() || day < 1 || day > DaysIn(month, year) || hour > 23 || minute > 59 || second > 59 ||
      zoneMinutes > 59) {
    return {Time{}, common::exception::Plain(common::format::Sprintf(
                        "parsing time \"%s\" as \"%s\": not in this layout", text, kRFC1123Z))};
  }
  const std::int64_t offset = zoneSign * (zoneHours * 60 + zoneMinutes) * 60;
  const std::int64_t local =
      common::format::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second;
  return {Time::FromUnix(local - offset), nullptr};
}

}  // namespace common::app
