/*
 * Stores counters, gauges and histograms as numbered cells, repeated in each thread's block. A
 * Family's constructor reserves a run of cell numbers that holds for every block; a write goes to
 * the calling thread's block, and a read takes the books' lock and sums one cell over all blocks.
 * Each cell is summed under its own lock, so a read of several cells while threads are counting is
 * not one snapshot.
 */
#include "base/tallies.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vorel::tallies {
namespace {

// Room for every family's cells; a family beyond it is a mistake of the
// build, found at load.
constexpr std::size_t kCellsPerThread = 2048;

// One thread's cells, on lines of their own. Only the thread holding the
// block writes it, so an add is a plain load and store.
struct alignas(64) Block {
  // Atomic so that a reader can load a cell while its owner stores to it. The zero start also
  // serves cells that hold a double, as all-zero bits are 0.0.
  std::array<std::atomic<std::uint64_t>, kCellsPerThread> cells{};
};

// Every block ever made (a thread's, handed to a later thread once it ends,
// so its counts stay in the sums) and the families.
struct Books {
  std::mutex mu;
  std::vector<std::unique_ptr<Block>> blocks;  // guarded by mu
  std::vector<Block*> free;                    // guarded by mu
  std::vector<const Family*> families;         // guarded by mu
  std::size_t cells_taken = 0;                 // guarded by mu
};

Books& TheBooks() {
  static Books* books = new Books;  // lives as long as the process
  return *books;
}

Block* TakeBlock() {
  Books& books = TheBooks();
  std::lock_guard lock(books.mu);
  // A reused block keeps its old counts, since zeroing it would take them out of the sums.
  if (!books.free.empty()) {
    Block* block = books.free.back();
    books.free.pop_back();
    return block;
  }
  books.blocks.push_back(std::make_unique<Block>());
  return books.blocks.back().get();
}

void GiveBack(Block* block) {
  Books& books = TheBooks();
  // The mutex also orders the hand-over: the ending thread's last relaxed stores are visible to
  // the thread that later takes the block under the same lock.
  std::lock_guard lock(books.mu);
  books.free.push_back(block);
}

// Held as a thread_local, so the destructor runs at thread exit and returns the block; a thread
// that never counted has none to return.
struct ThreadsBlock {
  Block* block = nullptr;
  ~ThreadsBlock() {
    if (block != nullptr) GiveBack(block);
  }
};

Block& ThisThreadsBlock() {
  thread_local ThreadsBlock mine;
  if (mine.block == nullptr) mine.block = TakeBlock();
  return *mine.block;
}

std::size_t SeriesCountOf(const std::vector<Label>& labels) {
  // Starting from 1 gives a family without labels a single series.
  std::size_t count = 1;
  for (const Label& label : labels) count *= label.values.size();
  return count;
}

// Must stay ascending, because Observe searches the bounds with lower_bound.
constexpr std::array<double, 16> kSeconds{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                          0.01,   0.025,   0.05,   0.1,   0.25,   0.5,
                                          1,      2.5,     5,      10};

}  // namespace

const std::span<const double> kSecondsBounds = kSeconds;

Family::Family(std::string_view name, std::string_view help, Kind kind, std::vector<Label> labels,
               std::size_t cells_per_series)
    : name_(name),
      help_(help),
      kind_(kind),
      labels_(std::move(labels)),
      series_count_(SeriesCountOf(labels_)),
      first_cell_([&] {
        // Runs as the last member's initializer, so labels_ and series_count_ are already set.
        // Labels of 2 and 3 values with one cell per series take 6 cells, and the next family
        // starts 6 further on.
        Books& books = TheBooks();
        std::lock_guard lock(books.mu);
        const std::size_t first = books.cells_taken;
        books.cells_taken += series_count_ * cells_per_series;
        if (books.cells_taken > kCellsPerThread) {
          throw std::length_error("tallies: no room for the cells of " + std::string(name));
        }
        books.families.push_back(this);
        return first;
      }()) {}

Family::~Family() {
  Books& books = TheBooks();
  std::lock_guard lock(books.mu);
  // Only the listing goes; the family's cell numbers are not handed out again.
  std::erase(books.families, this);
}

std::vector<const Family*> Family::All() {
  Books& books = TheBooks();
  std::lock_guard lock(books.mu);
  return books.families;
}

std::vector<std::size_t> Family::LabelIndicesOf(std::size_t series) const {
  std::vector<std::size_t> indices(labels_.size());
  // Undoes SeriesOf from the last label backwards. With 2 and 3 values, series 5 gives 5 % 3 = 2,
  // then 1 % 2 = 1, so the indices are {1, 2}.
  for (std::size_t i = labels_.size(); i-- > 0;) {
    indices[i] = series % labels_[i].values.size();
    series /= labels_[i].values.size();
  }
  return indices;
}

std::size_t Family::SeriesOf(std::initializer_list<std::size_t> indices) const {
  std::size_t series = 0;
  std::size_t label = 0;
  for (const std::size_t index : indices) series = series * labels_[label++].values.size() + index;
  return series;
}

void Family::AddToCell(std::size_t cell, std::uint64_t amount) const {
  std::atomic<std::uint64_t>& mine = ThisThreadsBlock().cells[cell];
  // Unsigned addition wraps, which GaugeFamily relies on: -1 is added as 2^64 - 1, so a block that
  // saw only downs still sums correctly with the others.
  mine.store(mine.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

void Family::AddToDoubleCell(std::size_t cell, double amount) const {
  std::atomic<std::uint64_t>& mine = ThisThreadsBlock().cells[cell];
  // The cell holds a double's bits, so it must be read back with SumOfDoubleCell; SumOfCell would
  // add up bit patterns.
  const double sum = std::bit_cast<double>(mine.load(std::memory_order_relaxed)) + amount;
  mine.store(std::bit_cast<std::uint64_t>(sum), std::memory_order_relaxed);
}

std::uint64_t Family::SumOfCell(std::size_t cell) const {
  Books& books = TheBooks();
  std::lock_guard lock(books.mu);
  std::uint64_t sum = 0;
  for (const std::unique_ptr<Block>& block : books.blocks) {
    sum += block->cells[cell].load(std::memory_order_relaxed);
  }
  return sum;
}

double Family::SumOfDoubleCell(std::size_t cell) const {
  Books& books = TheBooks();
  std::lock_guard lock(books.mu);
  double sum = 0;
  for (const std::unique_ptr<Block>& block : books.blocks) {
    sum += std::bit_cast<double>(block->cells[cell].load(std::memory_order_relaxed));
  }
  return sum;
}

CounterFamily::CounterFamily(std::string_view name, std::string_view help,
                             std::vector<Label> labels)
    : Family(name, help, Kind::kCounter, std::move(labels), 1) {}

std::vector<std::uint64_t> CounterFamily::Totals() const {
  std::vector<std::uint64_t> totals(series_count());
  for (std::size_t i = 0; i < totals.size(); ++i) totals[i] = SumOfCell(first_cell() + i);
  return totals;
}

std::uint64_t CounterFamily::Total(std::initializer_list<std::size_t> label_indices) const {
  return SumOfCell(first_cell() + SeriesOf(label_indices));
}

GaugeFamily::GaugeFamily(std::string_view name, std::string_view help, std::vector<Label> labels)
    : Family(name, help, Kind::kGauge, std::move(labels), 1) {}

// A series' cells: one per bound and +Inf (not cumulative), then the sum.
HistogramFamily::HistogramFamily(std::string_view name, std::string_view help,
                                 std::span<const double> bounds, std::vector<Label> labels)
    : Family(name, help, Kind::kHistogram, std::move(labels), bounds.size() + 2), bounds_(bounds) {}

void HistogramFamily::Observe(std::initializer_list<std::size_t> label_indices,
                              double value) const {
  const std::size_t first = first_cell() + SeriesOf(label_indices) * (bounds_.size() + 2);
  // lower_bound finds the first bound not less than the value, so a value equal to a bound belongs
  // to that bound. With bounds 1, 2 and 4, the value 2 goes to bucket 1 and 4.01 to bucket 3, the
  // +Inf cell.
  const std::size_t bucket = static_cast<std::size_t>(
      std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
  AddToCell(first + bucket, 1);
  AddToDoubleCell(first + bounds_.size() + 1, value);
}

HistogramFamily::Series HistogramFamily::Read(std::size_t series) const {
  const std::size_t first = first_cell() + series * (bounds_.size() + 2);
  Series read;
  read.buckets.resize(bounds_.size() + 1);
  // Buckets are made cumulative only here, so Observe touches a single one: cells 2, 0, 1, 1 read
  // as 2, 2, 3, 4.
  std::uint64_t below = 0;
  for (std::size_t i = 0; i <= bounds_.size(); ++i) {
    below += SumOfCell(first + i);
    read.buckets[i] = below;
  }
  read.sum = SumOfDoubleCell(first + bounds_.size() + 1);
  return read;
}

}  // namespace vorel::tallies
