/*
 * Keeps a count of work done and redraws it in place on one terminal line. Advance goes through
 * Reach, which stores the count and calls Draw once 250 ms have passed since the last drawing.
 * Draw takes its text from Line and notes its width, which the next Draw and Finish need to blank
 * what is on the screen.
 */
#include "operators/progress.h"

#include <unistd.h>

#include <cmath>
#include <iostream>

namespace vorel::operators {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// 1234567 -> "1,234,567"
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2 (six
    // left) and the 5 (three left). i > 0 keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// 75 -> "1:15", 3725 -> "1:02:05"
std::string Duration(double seconds) {
  // Rounding comes before the split, so 59.6 seconds give "1:00" and not "0:60".
  const auto s = static_cast<std::int64_t>(std::llround(seconds));
  const std::int64_t h = s / 3600, m = s / 60 % 60, r = s % 60;
  std::string out;
  if (h > 0) out = std::to_string(h) + ":" + (m < 10 ? "0" : "");
  out += std::to_string(m) + ":" + (r < 10 ? "0" : "") + std::to_string(r);
  return out;
}

}  // namespace

Progress::Progress(std::string label, std::string unit, std::int64_t total)
    : Progress(std::move(label), std::move(unit), total, &std::cerr, ::isatty(2) == 1) {}

Progress::Progress(std::string label, std::string unit, std::int64_t total, std::ostream* out,
                   bool draw, Clock::time_point (*now)())
    : label_(std::move(label)),
      unit_(std::move(unit)),
      total_(total),
      out_(out),
      draw_(draw),
      now_(now),
      start_(now()),
      last_drawn_(start_) {}

// The null stream is never written to, because Reach and Finish return early when draw_ is false.
Progress Progress::Silent() { return Progress("", "", 0, nullptr, false); }

Progress::~Progress() { Finish(); }

void Progress::Advance(std::int64_t n) { Reach(done_ + n); }

void Progress::Reach(std::int64_t done) {
  done_ = done;
  if (!draw_) return;
  const Clock::time_point now = now_();
  if (now - last_drawn_ >= kRedrawEvery) Draw(now);
}

void Progress::Draw(Clock::time_point now) {
  last_drawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = Line(label_, unit_, done_, total_, seconds);
  const std::size_t width = line.size();
  // A shorter line would leave the tail of the longer one standing, so it is padded with spaces up
  // to the old width.
  if (width < drawn_width_) line.append(drawn_width_ - width, ' ');
  *out_ << '\r' << line << std::flush;
  drawn_width_ = width;
}

void Progress::Finish() {
  // A width of 0 means that no line is on the screen, so the destructor writes nothing after an
  // explicit Finish.
  if (!draw_ || drawn_width_ == 0) return;
  *out_ << '\r' << std::string(drawn_width_, ' ') << '\r' << std::flush;
  drawn_width_ = 0;
}

std::string Progress::Line(std::string_view label, std::string_view unit, std::int64_t done,
                           std::int64_t total, double seconds) {
  std::string line(label);
  line += ": " + Grouped(done);
  if (total > 0) line += " of " + Grouped(total);
  line += ' ';
  line += unit;
  if (seconds <= 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  line += ", " + Grouped(std::llround(rate)) + "/s";
  // The time left assumes the average rate since the start: 120,000 in 3 s is 40,000/s, and the
  // 880,000 left of 1,000,000 take 22 s. A rate of 0 would divide by zero, and a count past the
  // total has no time left to tell.
  if (total > 0 && rate > 0 && done <= total) {
    line += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
  }
  return line;
}

}  // namespace vorel::operators
