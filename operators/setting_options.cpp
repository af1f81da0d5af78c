/*
 * Turns the table of serve settings into command-line options and gives back the parsed values by
 * row. The constructor walks the table once, binding each option to a member of that row's Value,
 * with its default, checks and environment variable. CLI11 writes into those members when it
 * parses, so the accessors give defaults before parsing and the final values after it. Checks
 * return an empty string to accept a value and a message to refuse it.
 */
#include "operators/setting_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "base/ip_address.h"
#include "base/whole_number.h"
#include "http/server_client_address.h"
#include "http/server_listen.h"

namespace vorel::operators {
namespace {

using settings::Parser;
using settings::Setting;

// These parsers fill `texts`; the other kinds use `number`, `flag` or `text`.
bool IsList(Parser parser) {
  return parser == Parser::kTexts || parser == Parser::kAddresses ||
         parser == Parser::kAddressRanges;
}

// "COUNT/SECONDS", both whole numbers from 1, or "0".
CLI::Validator RateLimitText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // From 1, written without leading zeros, at most nine digits.
        const auto whole = [](std::string_view digits) {
          // Nine digits at most keep the number below 1000000000, within a 32-bit int. "6/60"
          // passes, while "06/60" and "0/60" fail on the leading zero.
          return !digits.empty() && digits.size() <= 9 && digits.front() != '0' &&
                 ParseWholeNumber(digits).has_value();
        };
        const auto slash = text.find('/');
        // The slash is tested before the substrings are taken, since npos would make the first one
        // the whole text and wrap to 0 in the second.
        if (text == "0" ||
            (slash != std::string::npos && whole(std::string_view(text).substr(0, slash)) &&
             whole(std::string_view(text).substr(slash + 1)))) {
          return {};
        }
        return "expected COUNT/SECONDS (such as 6/60) or 0, not \"" + text + "\"";
      },
      "COUNT/SECONDS");
}

// An address to listen on, as the server takes it: no host name, no port.
std::string CheckAddress(const std::string& address) {
  if (CanonicalAddress(address)) return {};
  return "'" + address +
         "' is no address to listen on; give an IPv4 or IPv6 address, such as 127.0.0.1, "
         "0.0.0.0 or ::";
}

// ADDRESS:PORT, or "" for none.
std::string CheckListenAddress(const std::string& text) {
  if (text.empty() || http::ParseListenAddress(text)) return {};
  return "'" + text +
         "' is no ADDRESS:PORT to listen on; give one such as 127.0.0.1:9464 or "
         "[::1]:9464";
}

// Each an address or ADDR/BITS; an empty one names none (a config file's "").
std::string CheckAddressRange(const std::string& range) {
  if (range.empty()) return {};
  try {
    // Built only to see whether the constructor throws, then dropped: the range is judged by the
    // same code that reads it for the server.
    http::TrustedProxies{{range}};
    return {};
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
}

// The range a row's value may take: the table's `min` and `max`, within
// what the option's int holds; a refusal names both ends. A row without
// either takes any int (and a value that is no int is not converted).
void CheckWholeNumber(CLI::Option& option, const Setting& row) {
  if (row.min == settings::kNoMin && row.max == settings::kNoMax) return;
  using Int = std::numeric_limits<int>;
  // Clamped in 64 bits before the cast, so that a bound beyond int does not wrap: a maximum of
  // 3000000000 becomes 2147483647.
  const int min = static_cast<int>(std::max<std::int64_t>(row.min, Int::min()));
  const int max = static_cast<int>(std::min<std::int64_t>(row.max, Int::max()));
  // What --help shows for a range open at the top.
  std::string shown;
  if (row.max == settings::kNoMax && row.min == 0) shown = "NONNEGATIVE";
  if (row.max == settings::kNoMax && row.min == 1) shown = "POSITIVE";
  // With `shown` left empty, CLI11 describes the range by its two ends.
  option.check(CLI::Range(min, max, shown));
}

}  // namespace

// CLI11 keeps references to the variables bound here, so this object must stay in place until
// `app` has parsed, and `values_` must not move its elements as rows are added.
SettingValues::SettingValues(CLI::App& app) {
  for (const Setting* row : settings::kServeSettings) {
    Value& value = values_[row->key];
    const std::string name = "--" + std::string(row->key);
    const std::string help(row->help);
    CLI::Option* option = nullptr;
    if (row->parser == Parser::kWholeNumber) {
      // The default is stored before the option is shown its variable, because capture_default_str
      // below reads the current value for the help text.
      value.number = static_cast<int>(row->number);
      option = app.add_option(name, value.number, help);
      CheckWholeNumber(*option, *row);
    } else if (row->parser == Parser::kFlag) {
      value.flag = row->text == "true";
      option = app.add_flag(name, value.flag, help);
    } else if (IsList(row->parser)) {
      // An empty default gives an empty list, not a list holding one empty string.
      if (!row->text.empty()) value.texts.emplace_back(row->text);
      option = app.add_option(name, value.texts, help);
      if (row->parser == Parser::kAddresses) option->check(CheckAddress);
      if (row->parser == Parser::kAddressRanges) option->check(CheckAddressRange);
    } else {
      value.text = settings::DefaultText(*row);
      option = app.add_option(name, value.text, help);
      if (row->parser == Parser::kExistingFolder) option->check(CLI::ExistingDirectory);
      if (row->parser == Parser::kExistingFile) option->check(CLI::ExistingFile);
      if (row->parser == Parser::kRateLimit) option->check(RateLimitText());
      if (row->parser == Parser::kOnOff) option->check(CLI::IsMember({"on", "off"}));
      if (row->parser == Parser::kListenAddress) option->check(CheckListenAddress);
      // Chosen by key, not by parser: this restriction belongs to one row alone.
      if (row->key == settings::kAccessLogFormat.key)
        option->check(CLI::IsMember({"combined", "json"}));
    }
    if (!row->shown_default.empty()) {
      // Changes only what the help shows; the value in effect remains the one stored above.
      option->default_str(std::string(row->shown_default));
    } else if (row->parser == Parser::kWholeNumber || row->parser == Parser::kFlag ||
               !settings::DefaultText(*row).empty()) {
      // Numbers and flags always show their default, even 0 or false; a text or list shows one
      // only if it is not empty.
      option->capture_default_str();
    }
    // The variable is read only when the option is not given on the command line.
    if (!row->environment.empty()) option->envname(std::string(row->environment));
  }
}

const SettingValues::Value& SettingValues::Of(const Setting& row) const {
  // Throws std::out_of_range for a row that is not in kServeSettings.
  return values_.at(row.key);
}

// The accessors do not look at the row's parser, so the caller must pick the one that matches it;
// another would read a member no option was bound to.
int SettingValues::WholeNumber(const Setting& row) const { return Of(row).number; }
std::string SettingValues::Text(const Setting& row) const {
  const std::string& text = Of(row).text;
  // For rows marked so, an explicit empty value, such as --name "", means the default; for others
  // it stays empty.
  return text.empty() && row.empty_is_default ? settings::DefaultText(row) : text;
}
// The reference is into this object and is valid only as long as it lives.
const std::vector<std::string>& SettingValues::Texts(const Setting& row) const {
  return Of(row).texts;
}

bool SettingValues::Flag(const Setting& row) const { return Of(row).flag; }

// Writes a value back as text: the number 25 gives "25", a set flag "true". Other rows go through
// Text, so an empty value is replaced by the default there too.
std::string SettingValues::ProcessText(const Setting& row) const {
  if (row.parser == Parser::kWholeNumber) return std::to_string(Of(row).number);
  if (row.parser == Parser::kFlag) return Of(row).flag ? "true" : "false";
  return Text(row);
}

}  // namespace vorel::operators
