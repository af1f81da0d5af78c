// Reading an export's lines: a line is read only so far, whatever the
// input holds.
#include "operators/json_lines_source.h"

#include <gtest/gtest.h>

#include <istream>
#include <streambuf>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// `size` bytes of zeros and no line end, as /dev/zero gives them, counting
// what was read.
class Zeros : public std::streambuf {
 public:
  explicit Zeros(std::size_t size) : left_(size) {}
  std::size_t given() const { return given_; }

 protected:
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t n = std::min(left_, sizeof(block_));
    left_ -= n;
    given_ += n;
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  char block_[65536] = {};
  std::size_t left_;
  std::size_t given_ = 0;
};

TEST(JsonLinesSourceTest, ALineLongerThanTheLimitIsRefusedWithoutReadingOn) {
  Zeros zeros(16 * kLongestLine);
  std::istream in(&zeros);
  JsonLinesSource source(in);
  Entry entry;
  try {
    source.Next(entry);
    ADD_FAILURE() << "read";
  } catch (const ImportError& e) {
    EXPECT_STREQ(e.what(),
                 "line 1: the line is longer than 4 MiB; an entry's line is far shorter, so this "
                 "is no export");
  }
  EXPECT_LE(zeros.given(), kLongestLine + 65536);
}

}  // namespace
}  // namespace vorel::operators
