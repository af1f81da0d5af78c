// A page value: what the request, a cookie or the table hands to a page, and
// what a page joins into text. Empty (a missing item), null (a database null),
// text, whole number, real number or date. Empty and null join into text as
// nothing and compare equal to the empty text. Numbers are written in their
// shortest decimal form, at most 15 significant digits. Plain value type;
// safe to copy between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vorel {

// A calendar date with a time of day (all zero for a date alone).
struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  // "YYYY-MM-DD HH:MM:SS"
  std::string ToText() const;
  // Seconds since 1970-01-01 00:00:00, reading the fields as UTC.
  std::int64_t ToUnixSeconds() const;
  static DateTime FromUnixSeconds(std::int64_t seconds);
  // "Wdy, DD Mon YYYY HH:MM:SS GMT", the fields read as UTC.
  std::string ToHttpDate() const;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

enum class ValueKind { kEmpty, kNull, kText, kInteger, kReal, kDate };

class Value {
 public:
  Value() = default;  // empty
  Value(std::string text) : data_(std::move(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(std::int64_t number) : data_(number) {}
  Value(int number) : data_(static_cast<std::int64_t>(number)) {}
  Value(DateTime when) : data_(when) {}
  static Value Null();
  static Value Real(double number);

  ValueKind kind() const;
  bool is_empty() const { return kind() == ValueKind::kEmpty; }
  bool is_null() const { return kind() == ValueKind::kNull; }
  // Empty, null or the empty text: what a page treats as "nothing there".
  bool IsBlank() const;
  bool IsNumber() const;

  // The text the value joins into text as.
  std::string ToText() const;
  // The whole number the value stands for: numbers as they are (reals
  // rounded half to even), text written as an optionally signed run of
  // decimal digits. Nothing else converts.
  std::optional<std::int64_t> ToInteger() const;
  // The whole number, or 0 for empty and null; throws std::invalid_argument
  // for text that is not a whole number.
  std::int64_t AsInteger() const;
  // The number the value stands for as a real, every digit kept: reals as
  // they are, whole numbers widened. Nothing else converts.
  std::optional<double> ToReal() const;

  // Equality as the pages compare: numbers by value, everything else by its text.
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) = default;
  };
  explicit Value(NullTag tag) : data_(tag) {}

  std::variant<std::monostate, NullTag, std::string, std::int64_t, double, DateTime> data_;
};

// The shortest decimal text of a number, at most 15 significant digits,
// trailing zeros dropped: 2, 1.5, 3.33333333333333, -15.
std::string FormatNumber(double number);

}  // namespace vorel
