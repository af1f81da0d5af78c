/*
 * Turns page values into text, numbers and equality, and dates into text and seconds and back. The
 * Value methods choose by kind(), and each std::get follows a check of that kind. Dates pass
 * through a count of days from 1970-01-01, worked out in eras of 400 years. Values that are not
 * both numbers are equal when their ToText is, so the way FormatNumber writes a real also decides
 * comparisons.
 */
#include "base/value.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "base/whole_number.h"

namespace vorel {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so that a leap day comes last: 2024-02-29 belongs to year 2023,
  // month 11 with March as 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // (153 * n + 2) / 5 is the number of days before month n, with March as 0: 31 for April, 61 for
  // May.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string DateTime::ToText() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

std::int64_t DateTime::ToUnixSeconds() const {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so -1 gives day 0 and rest -1; this makes them day -1 and
  // 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Inverse of DaysFromCivil.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // The corrections take out leap days before dividing by 365. On an era's last day, 146096, they
  // give 145999 / 365 = 399, where a plain division would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  DateTime out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest % 3600 / 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

std::string DateTime::ToHttpDate() const {
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::int64_t days = DaysFromCivil(year, month, day);
  // Day 0 was a Thursday, hence the order of kDays. The second remainder keeps earlier days in
  // range: day -1 gives 6, Wed.
  int weekday = static_cast<int>(((days % 7) + 7) % 7);
  char text[48];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[weekday], day,
                kMonths[(month - 1) % 12], year, hour, minute, second);
  return text;
}

Value Value::Null() { return Value(NullTag{}); }

// Sets the data directly, as no constructor takes a double.
Value Value::Real(double number) {
  Value v;
  v.data_ = number;
  return v;
}

// Relies on ValueKind listing its kinds in the order of the variant's alternatives; changing one
// order without the other would mislabel values.
ValueKind Value::kind() const { return static_cast<ValueKind>(data_.index()); }

bool Value::IsBlank() const {
  switch (kind()) {
    case ValueKind::kEmpty:
    case ValueKind::kNull:
      return true;
    case ValueKind::kText:
      return std::get<std::string>(data_).empty();
    default:
      return false;
  }
}

bool Value::IsNumber() const { return kind() == ValueKind::kInteger || kind() == ValueKind::kReal; }

std::string Value::ToText() const {
  switch (kind()) {
    case ValueKind::kEmpty:
    case ValueKind::kNull:
      return {};
    case ValueKind::kText:
      return std::get<std::string>(data_);
    case ValueKind::kInteger:
      return std::to_string(std::get<std::int64_t>(data_));
    case ValueKind::kReal:
      return FormatNumber(std::get<double>(data_));
    case ValueKind::kDate:
      return std::get<DateTime>(data_).ToText();
  }
  return {};
}

std::optional<std::int64_t> Value::ToInteger() const {
  switch (kind()) {
    case ValueKind::kInteger:
      return std::get<std::int64_t>(data_);
    case ValueKind::kReal: {
      const double d = std::get<double>(data_);
      // The bound lies just under 2^63, past which the cast below would be undefined.
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
      // Rounds by the current mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
      return static_cast<std::int64_t>(std::nearbyint(d));
    }
    case ValueKind::kText:
      return ParseWholeNumber(std::get<std::string>(data_), Sign::kMinusOrPlus);
    default:
      return std::nullopt;
  }
}

std::int64_t Value::AsInteger() const {
  if (is_empty() || is_null()) return 0;
  if (auto n = ToInteger()) return *n;
  // The empty text ends here too, unlike an empty value, and so do dates and reals that ToInteger
  // refuses.
  throw std::invalid_argument("not a whole number");
}

std::optional<double> Value::ToReal() const {
  switch (kind()) {
    case ValueKind::kReal:
      return std::get<double>(data_);
    case ValueKind::kInteger:
      return static_cast<double>(std::get<std::int64_t>(data_));
    default:
      return std::nullopt;
  }
}

bool operator==(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    // Compared as integers because widening to double can make different numbers above 2^53 equal.
    if (a.kind() == ValueKind::kInteger && b.kind() == ValueKind::kInteger) {
      return std::get<std::int64_t>(a.data_) == std::get<std::int64_t>(b.data_);
    }
    return a.ToReal() == b.ToReal();
  }
  // A number against text is compared as written: 30 equals "30" but not "030".
  return a.ToText() == b.ToText();
}

std::string FormatNumber(double number) {
  if (number == 0) return "0";  // also -0
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  char text[40];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 is written 0.3.
  std::snprintf(text, sizeof text, "%.15G", number);
  std::string out = text;
  // %G keeps no trailing zeros in the fraction but may leave an exponent
  // such as 1E+15; that is the platform's own form for large numbers too.
  return out;
}

}  // namespace vorel
