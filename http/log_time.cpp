#include "http/log_time.h"

#include <array>
#include <chrono>
#include <cstdlib>

#include "base/clock.h"

namespace vorel::http {
namespace {

// Month names in English whatever the locale, as log readers expect them.
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// `value` in at least `width` decimal digits, zeros before.
void AppendDigits(long value, int width, std::string& out) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 20);
  for (int i = count; i < width; ++i) out.push_back('0');
  while (count > 0) out.push_back(digits[--count]);
}

// "+0800", or with `colon` "+08:00".
void AppendOffset(const std::tm& local, bool colon, std::string& out) {
  const long minutes = std::labs(local.tm_gmtoff) / 60;
  out.push_back(local.tm_gmtoff < 0 ? '-' : '+');
  AppendDigits(minutes / 60, 2, out);
  if (colon) out.push_back(':');
  AppendDigits(minutes % 60, 2, out);
}

// One text per form, made again when the second changes.
class SecondCache {
 public:
  template <typename Format>
  std::string_view At(std::int64_t now, Format format) {
    if (now != made_for_ || text_.empty()) {
      made_for_ = now;
      text_ = format(LocalTimeAt(now));
    }
    return text_;
  }

 private:
  std::int64_t made_for_ = 0;
  std::string text_;
};

}  // namespace

std::string FormatAccessLogTime(const std::tm& local) {
  std::string text;
  text.reserve(26);
  AppendDigits(local.tm_mday, 2, text);
  text.push_back('/');
  text.append(kMonths[static_cast<std::size_t>(local.tm_mon) % kMonths.size()]);
  text.push_back('/');
  AppendDigits(local.tm_year + 1900, 4, text);
  for (const int part : {local.tm_hour, local.tm_min, local.tm_sec}) {
    text.push_back(':');
    AppendDigits(part, 2, text);
  }
  text.push_back(' ');
  AppendOffset(local, /*colon=*/false, text);
  return text;
}

std::string FormatErrorLogTime(const std::tm& local) {
  std::string text;
  text.reserve(25);
  AppendDigits(local.tm_year + 1900, 4, text);
  text.push_back('-');
  AppendDigits(local.tm_mon + 1, 2, text);
  text.push_back('-');
  AppendDigits(local.tm_mday, 2, text);
  text.push_back('T');
  AppendDigits(local.tm_hour, 2, text);
  text.push_back(':');
  AppendDigits(local.tm_min, 2, text);
  text.push_back(':');
  AppendDigits(local.tm_sec, 2, text);
  AppendOffset(local, /*colon=*/true, text);
  return text;
}

// The error line's time with ".uuuuuu" before its offset ("-07:00").
static std::string WithMicroseconds(std::string_view error_time, int microseconds) {
  std::string fraction = ".";
  AppendDigits(microseconds, 6, fraction);
  std::string text(error_time);
  text.insert(text.size() - 6, fraction);
  return text;
}

std::string FormatPreciseLogTime(const std::tm& local, int microseconds) {
  return WithMicroseconds(FormatErrorLogTime(local), microseconds);
}

std::tm LocalTimeAt(std::int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::string_view AccessLogTimeNow() {
  thread_local SecondCache cache;
  return cache.At(clock::UnixNow(), FormatAccessLogTime);
}

std::string_view ErrorLogTimeNow() {
  thread_local SecondCache cache;
  return cache.At(clock::UnixNow(), FormatErrorLogTime);
}

std::string PreciseLogTimeNow() {
  // The seconds from the clock seam (a test may pin them), the fraction
  // from the real clock when it is in the same second.
  const std::int64_t seconds = clock::UnixNow();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
  const int fraction = micros / 1'000'000 == seconds ? static_cast<int>(micros % 1'000'000) : 0;
  return WithMicroseconds(ErrorLogTimeNow(), fraction);
}

}  // namespace vorel::http
