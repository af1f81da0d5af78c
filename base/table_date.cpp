/*
 * Turns a date text in one of two layouts into a single form, or into nullopt. The separators'
 * positions pick the layout, which yields the date fields and the offset of the time; one shared
 * check of length, separators and ranges then covers both. A field that Digits can't read becomes
 * -1 and is refused in that last range check.
 */
#include "base/table_date.h"

#include <cstdio>

#include "base/whole_number.h"

namespace vorel {
namespace {

// The number `digits` decimal digits long at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return -1;
  return ParseWholeNumber<int>(text.substr(at, digits)).value_or(-1);
}

bool Separator(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Month must be 1 to 12, as it indexes kDays; TableDateOf tests that earlier in the same
  // condition.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> TableDateOf(std::string_view legacy) {
  int year = -1, month = -1, day = -1;
  std::size_t time_at = 0;
  if (Separator(legacy, 4, '-')) {  // YYYY-MM-DD
    year = Digits(legacy, 0, 4);
    month = Separator(legacy, 7, '-') ? Digits(legacy, 5, 2) : -1;
    day = Digits(legacy, 8, 2);
    time_at = 10;
  } else if (Separator(legacy, 2, '/') && Separator(legacy, 5, '/')) {  // MM/DD/YY or MM/DD/YYYY
    month = Digits(legacy, 0, 2);
    day = Digits(legacy, 3, 2);
    // The four-digit year is tried first. In "01/02/04 03:04:05" character 10 is '3', not a space,
    // so the two-digit branch runs.
    if (Digits(legacy, 6, 4) >= 0 && Separator(legacy, 10, ' ')) {
      year = Digits(legacy, 6, 4);
      time_at = 10;
    } else {
      const int yy = Digits(legacy, 6, 2);
      year = yy < 0 ? -1 : (yy >= 69 ? 1900 + yy : 2000 + yy);
      time_at = 8;
    }
  } else {
    return std::nullopt;
  }
  // A space and HH:MM:SS take nine characters, so "2004-01-02 03:04:05" must be 10 + 9 = 19 long.
  // Testing the length first keeps legacy[time_at] in range.
  if (legacy.size() != time_at + 9 || legacy[time_at] != ' ' ||
      !Separator(legacy, time_at + 3, ':') || !Separator(legacy, time_at + 6, ':')) {
    return std::nullopt;
  }
  const int hour = Digits(legacy, time_at + 1, 2);
  const int minute = Digits(legacy, time_at + 4, 2);
  const int second = Digits(legacy, time_at + 7, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  char text[40];  // room for any int, to quiet the format check
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return std::string(text);
}

}  // namespace vorel
