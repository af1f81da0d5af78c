/*
 * Reads process settings as text and falls back to the row's default.
 */
#include "base/setting_table.h"

#include "base/settings.h"
#include "base/value.h"

namespace vorel::settings {

std::string DefaultText(const Setting& row) {
  if (row.parser == Parser::kWholeNumber) return std::to_string(row.number);
  if (row.found != nullptr) return row.found().string();
  return std::string(row.text);
}

std::string Text(const Setting& row) { return Get(row.process_setting, DefaultText(row)); }

std::int64_t WholeNumber(const Setting& row) {
  const std::optional<std::int64_t> number = Value(Get(row.process_setting, "")).ToInteger();
  // A number out of range gives the default, not the nearest bound: 0 for kAddressDays, whose min
  // is 1, gives 30.
  return number && *number >= row.min && *number <= row.max ? *number : row.number;
}

bool IsOn(const Setting& row) {
  const std::string text = Get(row.process_setting, "");
  // The match is exact, so "ON" counts as neither.
  if (text == "on" || text == "off") return text == "on";
  return row.text == "on";
}

}  // namespace vorel::settings
