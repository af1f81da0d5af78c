// The progress line of long work: "import: 120,000 of 1,000,000 entries,
// 41,200/s, 0:21 left", drawn with a carriage return on standard error a
// few times a second while it is a terminal, and erased when the work ends;
// nothing at all is written otherwise. Used by the thread doing the work.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vorel::operators {

class Progress {
 public:
  // Draws on standard error when it is a terminal. `unit` names what is
  // counted ("entries", "pages"); `total` is 0 while it isn't known.
  Progress(std::string label, std::string unit, std::int64_t total = 0);
  using Clock = std::chrono::steady_clock;
  // Draws on `out` when `draw` is set, timed by `now` (tests).
  Progress(std::string label, std::string unit, std::int64_t total, std::ostream* out, bool draw,
           Clock::time_point (*now)() = &Clock::now);
  // A progress that draws nothing.
  static Progress Silent();
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void SetTotal(std::int64_t total) { total_ = total; }
  // Counts `n` more done; redraws when the last drawing is old enough.
  void Advance(std::int64_t n = 1);
  // Sets the count done to `done`, as Advance does.
  void Reach(std::int64_t done);
  // Erases the line; Advance draws it again.
  void Finish();
  std::int64_t done() const { return done_; }

  // The line's text for `done` of `total` after `seconds`.
  static std::string Line(std::string_view label, std::string_view unit, std::int64_t done,
                          std::int64_t total, double seconds);

 private:
  void Draw(Clock::time_point now);

  std::string label_;
  std::string unit_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::ostream* out_ = nullptr;
  bool draw_ = false;
  Clock::time_point (*now_)();
  Clock::time_point start_;
  Clock::time_point last_drawn_;  // the start at first, so that short work draws nothing
  std::size_t drawn_width_ = 0;   // characters of the line on the screen now
};

}  // namespace vorel::operators
