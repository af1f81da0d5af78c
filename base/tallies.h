// The process's counts and histograms for its monitoring, each a family of
// series by labels with few values. Counting writes only the counting
// thread's own cells (one block per thread, no lock, no line another thread
// writes); a read sums the blocks. Families are made once, at load (they
// live as long as the process); Add and Observe on any thread, reads too.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace vorel::tallies {

// A label of a family: its name and the values it takes, in order.
struct Label {
  std::string_view name;
  std::span<const std::string_view> values;
};

enum class Kind { kCounter, kGauge, kHistogram };

class Family {
 public:
  // The families made so far, in the order they were made.
  static std::vector<const Family*> All();

  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  std::string_view name() const { return name_; }
  std::string_view help() const { return help_; }
  Kind kind() const { return kind_; }
  const std::vector<Label>& labels() const { return labels_; }
  // Series: one per combination of label values, the last label varying
  // fastest.
  std::size_t series_count() const { return series_count_; }
  // The label values of a series, as indices into each label's values.
  std::vector<std::size_t> LabelIndicesOf(std::size_t series) const;

 protected:
  Family(std::string_view name, std::string_view help, Kind kind, std::vector<Label> labels,
         std::size_t cells_per_series);
  ~Family();
  // REQUIRES: one index per label, each below its count of values.
  std::size_t SeriesOf(std::initializer_list<std::size_t> indices) const;
  // Adds to a cell of this thread's block.
  void AddToCell(std::size_t cell, std::uint64_t amount) const;
  void AddToDoubleCell(std::size_t cell, double amount) const;
  // The cell summed over every thread's block.
  std::uint64_t SumOfCell(std::size_t cell) const;
  double SumOfDoubleCell(std::size_t cell) const;
  std::size_t first_cell() const { return first_cell_; }

 private:
  const std::string_view name_;
  const std::string_view help_;
  const Kind kind_;
  const std::vector<Label> labels_;
  const std::size_t series_count_;
  const std::size_t first_cell_;
};

// A count that only goes up.
class CounterFamily : public Family {
 public:
  CounterFamily(std::string_view name, std::string_view help, std::vector<Label> labels = {});

  void Add(std::initializer_list<std::size_t> label_indices, std::uint64_t amount = 1) const {
    AddToCell(first_cell() + SeriesOf(label_indices), amount);
  }
  // Of each series, summed over the threads.
  std::vector<std::uint64_t> Totals() const;
  std::uint64_t Total(std::initializer_list<std::size_t> label_indices) const;
};

// A figure that goes up and down (what is open, what is under way): each
// thread adds its ups and downs, the sum of all is the figure.
class GaugeFamily : public Family {
 public:
  GaugeFamily(std::string_view name, std::string_view help, std::vector<Label> labels = {});

  void Add(std::initializer_list<std::size_t> label_indices, std::int64_t amount) const {
    AddToCell(first_cell() + SeriesOf(label_indices), static_cast<std::uint64_t>(amount));
  }
  std::int64_t Value(std::size_t series) const {
    return static_cast<std::int64_t>(SumOfCell(first_cell() + series));
  }
};

// Observed values in buckets by upper bound (an +Inf bucket after the
// last), with their sum.
class HistogramFamily : public Family {
 public:
  HistogramFamily(std::string_view name, std::string_view help, std::span<const double> bounds,
                  std::vector<Label> labels = {});

  void Observe(std::initializer_list<std::size_t> label_indices, double value) const;

  struct Series {
    std::vector<std::uint64_t> buckets;  // cumulative, one per bound, then +Inf (the count)
    double sum = 0;
  };
  Series Read(std::size_t series) const;
  std::span<const double> bounds() const { return bounds_; }

 private:
  const std::span<const double> bounds_;
};

// Bounds for durations in seconds: 100 µs to 10 s.
extern const std::span<const double> kSecondsBounds;

// What a duration histogram observes: the seconds since `began`.
inline double SecondsSince(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace vorel::tallies
