// The options `vorel serve` makes from the table of settings
// (base/setting_table.h), one per row in the table's order, each with the
// row's help, default and check; a config file's [serve] keys are read
// through them. SettingValues holds what the command line and the file
// gave. Used by the main thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/setting_table.h"

namespace CLI {
class App;
}

namespace vorel::operators {

class SettingValues {
 public:
  // The options of every row of settings::kServeSettings, on `app`.
  explicit SettingValues(CLI::App& app);
  SettingValues(const SettingValues&) = delete;
  SettingValues& operator=(const SettingValues&) = delete;

  // REQUIRES: a row of the table; a kWholeNumber row for WholeNumber, a list's for Texts.
  int WholeNumber(const settings::Setting& row) const;
  // The text given, or the default for an empty one where the row says so.
  std::string Text(const settings::Setting& row) const;
  const std::vector<std::string>& Texts(const settings::Setting& row) const;
  // REQUIRES: a kFlag row.
  bool Flag(const settings::Setting& row) const;
  // The value as the row's process setting holds it.
  std::string ProcessText(const settings::Setting& row) const;

 private:
  struct Value {
    int number = 0;
    bool flag = false;
    std::string text;
    std::vector<std::string> texts;
  };
  const Value& Of(const settings::Setting& row) const;

  std::map<std::string_view, Value> values_;  // by key; the options point into it
};

}  // namespace vorel::operators
