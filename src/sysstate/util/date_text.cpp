/*
 * Reads three fixed text layouts of a date and time into a calendar value without a zone, and
 * converts such a value to an instant in the local zone. Each reader drives a Cursor through its
 * layout with a chain of && steps, so the first mismatch stops it. The reader then hands the
 * outcome to Checked, which reports a malformed text before it checks any field's range. Day
 * ranges follow the calendar through DaysInMonth, so day 30 is refused for month 2. FromLocal
 * stands apart: it takes a checked value and leaves the zone and daylight-saving rules to mktime.
 */
#include "sysstate/util/date_text.h"

#include <array>
#include <ctime>
#include <string>

#include "common/format/cursor.h"
#include "common/format/format.h"

namespace sysstate::util {
namespace {

using common::exception::Plain;
using common::format::Cursor;
using common::format::DaysInMonth;
using common::format::Sprintf;

// The index that Cursor::Name gives back is a position in these lists, counted from zero: Sunday
// is weekday 0 and January is month 0, which ReadAnsiC shifts by one.
constexpr std::array<std::string_view, 7> kWeekdays = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

Error Malformed(std::string_view text, std::string_view layout) {
  return Plain(Sprintf("cannot read \"%s\" as a date and time of the form \"%s\"", text, layout));
}

// The first field outside its range, checked from the largest unit down.
Error OutOfRange(std::string_view text, const CivilTime& t) {
  const char* field = nullptr;
  if (t.month < 1 || t.month > 12) {
    field = "month";
  } else if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) {
    field = "day";
  } else if (t.hour > 23) {
    field = "hour";
  } else if (t.minute > 59) {
    field = "minute";
  } else if (t.second > 59) {
    field = "second";
  }
  if (field == nullptr) return nullptr;
  return Plain(Sprintf("cannot read \"%s\" as a date and time: %s out of range", text, field));
}

std::pair<CivilTime, Error> Checked(std::string_view text, bool read, const CivilTime& t,
                                    std::string_view layout) {
  // A failed read takes precedence, so a text that is both malformed and out of range reports only
  // the expected layout.
  if (!read) return {CivilTime{}, Malformed(text, layout)};
  if (auto err = OutOfRange(text, t)) return {CivilTime{}, err};
  return {t, nullptr};
}

bool ReadDate(Cursor& c, CivilTime& t) {
  // The year needs exactly four digits and the month and day two each, so a one-digit month such
  // as "3" fails the read.
  return c.Number(4, 4, t.year) && c.Char('-') && c.Number(2, 2, t.month) && c.Char('-') &&
         c.Number(2, 2, t.day);
}

}  // namespace

std::pair<CivilTime, Error> ReadDateMinutes(std::string_view text) {
  CivilTime t;
  Cursor c(text);
  const bool read = ReadDate(c, t) && c.Blanks() && c.Number(1, 2, t.hour) && c.Char(':') &&
                    c.Number(2, 2, t.minute) && c.AtEnd();
  return Checked(text, read, t, "YYYY-MM-DD hh:mm");
}

std::pair<CivilTime, Error> ReadDateSeconds(std::string_view text) {
  CivilTime t;
  Cursor c(text);
  const bool read = ReadDate(c, t) && c.Char(' ') && c.Number(2, 2, t.hour) && c.Char(':') &&
                    c.Number(2, 2, t.minute) && c.Char(':') && c.Number(2, 2, t.second) && c.AtEnd();
  return Checked(text, read, t, "YYYY-MM-DD hh:mm:ss");
}

std::pair<CivilTime, Error> ReadAnsiC(std::string_view text) {
  CivilTime t;
  int weekday = 0, month = 0;
  Cursor c(text);
  const bool read = c.Name(kWeekdays, weekday) && c.Blanks() && c.Name(kMonths, month) && c.Blanks() &&
                    c.Number(1, 2, t.day) && c.Blanks() && c.Number(1, 2, t.hour) && c.Char(':') &&
                    c.Number(2, 2, t.minute) && c.Char(':') && c.Number(2, 2, t.second) && c.Blanks() &&
                    c.Number(4, 4, t.year) && c.AtEnd();
  // Name counts months from zero, so the third name gives 2 and becomes month 3; after a failed
  // read, Checked discards t whatever it holds.
  t.month = month + 1;
  return Checked(text, read, t, "Www Mmm d hh:mm:ss YYYY");
}

std::pair<Time, Error> FromLocal(const CivilTime& t) {
  std::tm tm{};
  // tm counts years from 1900 and months from zero, so year 2000 becomes 100 and month 3 becomes
  // 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // let the zone rules decide whether daylight saving time applies
  // -1 is also the valid instant one second before the epoch, and errno may be left over from
  // loading the zone: only a success fills in the weekday.
  tm.tm_wday = -1;
  const std::time_t local = std::mktime(&tm);
  if (local == static_cast<std::time_t>(-1) && tm.tm_wday < 0) {
    return {Time{}, Plain(Sprintf("cannot convert the local time %04d-%02d-%02d %02d:%02d:%02d to an instant",
                                  t.year, t.month, t.day, t.hour, t.minute, t.second))};
  }
  return {Time::FromUnix(static_cast<std::int64_t>(local)), nullptr};
}

}  // namespace sysstate::util
