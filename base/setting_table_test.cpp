/*
 * Checks how a row of the settings table becomes a value: whole-number rows through WholeNumber,
 * text rows through Text and DefaultText, and then the rows of kServeSettings for consistency. The
 * first two tests write to the process-wide settings under a row's process_setting name and clear
 * it afterwards, since a value left behind would reach later cases and tests.
 */
#include "base/setting_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "base/settings.h"

namespace vorel::settings {
namespace {

// A row with both bounds, as the table's rows are written.
constexpr Setting kBounded{.key = "bounded",
                           .parser = Parser::kWholeNumber,
                           .help = "For tests",
                           .number = 5,
                           .min = 1,
                           .max = 9,
                           .process_setting = "test.Bounded"};

// What the module reads of a whole-number row: a bad or out-of-range value
// is the row's default, never a number the command line would refuse.
TEST(SettingTableTest, AWholeNumberOutsideItsRowIsTheDefault) {
  struct Case {
    const char* label;
    const Setting& row;
    std::optional<std::string> set;  // nullopt: never set
    std::int64_t read;
  } cases[] = {
      {"never set", kMaxLinks, std::nullopt, 3},
      {"a number", kMaxLinks, "7", 7},
      {"the lowest", kMaxLinks, "0", 0},
      {"below the lowest", kMaxLinks, "-1", 3},
      {"zero where one is the lowest", kAddressDays, "0", 30},
      {"not a number", kCookieDays, "a year", 365},
      {"empty", kCookieDays, "", 365},
      {"the highest", kBounded, "9", 9},
      {"above the highest", kBounded, "10", 5},
  };
  for (const Case& c : cases) {
    if (c.set) Set(c.row.process_setting, *c.set);
    // A failed EXPECT_EQ lets the loop go on, so the Clear below still runs before the next case.
    EXPECT_EQ(WholeNumber(c.row), c.read) << c.label;
    Clear(c.row.process_setting);
  }
}

TEST(SettingTableTest, TextIsTheSettingElseTheDefault) {
  EXPECT_EQ(Text(kReplyAuthor), "ZENTAK");
  Set(kReplyAuthor.process_setting, "");
  // Setting an empty value still stores an entry, so Text must not take empty for unset, unlike
  // WholeNumber, which reads it as the default.
  EXPECT_EQ(Text(kReplyAuthor), "") << "an empty author is the operator's";
  Clear(kReplyAuthor.process_setting);
  EXPECT_EQ(DefaultText(kStatementTimeout), "5000");
  EXPECT_EQ(DefaultText(kModule), installation::ShippedModule().string());
}

TEST(SettingTableTest, EveryRowIsSound) {
  std::set<std::string_view> keys, process_settings;
  for (const Setting* row : kServeSettings) {
    EXPECT_TRUE(keys.insert(row->key).second) << row->key << " twice";
    EXPECT_FALSE(row->help.empty()) << row->key;
    // Several rows may leave this name empty; names that are given must differ, or two rows would
    // read the same stored value.
    if (!row->process_setting.empty()) {
      EXPECT_TRUE(process_settings.insert(row->process_setting).second) << row->key;
    }
    if (row->parser == Parser::kWholeNumber) {
      // The default is what bad input falls back to, so it must itself lie within the row's
      // bounds.
      EXPECT_TRUE(row->min <= row->number && row->number <= row->max) << row->key;
    }
  }
}

}  // namespace
}  // namespace vorel::settings
