// Dates from mdb-export and the table as ADDDATE holds them.
#include "base/table_date.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Years 68 and 69 sit on either side of the century split, and the 29 February rows cover a
// four-digit slash year and a year divisible by 400.
TEST(TableDateTest, BothFormsBecomeTheTablesForm) {
  struct Case {
    const char* legacy;
    const char* table;
  } cases[] = {
      {"01/02/04 03:04:05", "2004-01-02 03:04:05"},
      {"12/31/99 23:59:59", "1999-12-31 23:59:59"},
      {"07/01/68 00:00:00", "2068-07-01 00:00:00"},
      {"07/01/69 00:00:00", "1969-07-01 00:00:00"},
      {"02/29/2004 12:00:00", "2004-02-29 12:00:00"},
      {"2003-11-05 18:30:00", "2003-11-05 18:30:00"},
      {"2000-02-29 00:00:01", "2000-02-29 00:00:01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableDateOf(c.legacy), std::optional<std::string>(c.table)) << c.legacy;
  }
}

// Among the refused texts, 02/29/1900 fails because 1900 is divisible by 100 but not by 400, and
// the one with a trailing space has 20 characters where 19 are required.
TEST(TableDateTest, OtherTextIsNoDate) {
  for (const char* text :
       {"", "01/02/04", "1/2/04 03:04:05", "02/30/04 00:00:00", "02/29/1900 00:00:00",
        "13/01/04 00:00:00", "01/02/04 24:00:00", "2004-01-02T03:04:05", "2004-01-02 03:04:05 ",
        "2004-1-02 03:04:05", "01/02/04 03:04:5x"}) {
    EXPECT_EQ(TableDateOf(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vorel
