/*
 * Turns entries and side rows into single JSON lines and back. Writing converts value by value
 * into an object that keeps insertion order, so the column tables decide the order of the members.
 * Reading parses the line, and the presence of "table" decides whether SideRowOf or EntryOf takes
 * it; both go through ReadColumns, which has FromJson check each value against its column's rule.
 * A bad line leaves as std::invalid_argument, text that can't be written as OperatorError.
 */
#include "operators/entry_json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

using Json = nlohmann::ordered_json;

// The key that names a side row's table.
constexpr const char* kTableKey = "table";

// An empty value and a null both become null, so both read back as null. A text without characters
// is of kind kText and stays "". Dates go out as text and come back as text.
Json ToJson(const Value& v) {
  switch (v.kind()) {
    case ValueKind::kEmpty:
    case ValueKind::kNull:
      return nullptr;
    case ValueKind::kInteger:
      return *v.ToInteger();
    case ValueKind::kReal:
      return std::stod(v.ToText());
    case ValueKind::kText:
    case ValueKind::kDate:
      break;
  }
  return v.ToText();
}

// The library's dump throws a type_error on invalid UTF-8; `what` tells the operator which row
// holds it.
std::string Dump(const Json& object, const std::string& what) {
  try {
    return object.dump();
  } catch (const Json::type_error&) {
    throw OperatorError(what + " holds text that is not UTF-8");
  }
}

// How a column takes its value.
struct ColumnRule {
  std::string name;
  // False means a whole number; dates count as text.
  bool text = false;
  bool nullable = true;
};

Value FromJson(const Json& json, const ColumnRule& c) {
  if (json.is_null()) {
    if (!c.nullable) throw std::invalid_argument(c.name + " must not be null");
    return Value::Null();
  }
  const std::string or_null = c.nullable ? " or null" : "";
  if (!c.text) {
    // The parser keeps non-negative integers as unsigned 64-bit. 9223372036854775808 is one above
    // the signed maximum and would turn negative in the get below, so it is refused first. A
    // fraction such as 3.5 is no integer and falls to the throw.
    if (json.is_number_unsigned() &&
        json.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw std::invalid_argument(c.name + " is beyond the whole numbers a column holds");
    }
    if (json.is_number_integer()) return Value(json.get<std::int64_t>());
    throw std::invalid_argument(c.name + " must be a whole number" + or_null);
  }
  if (json.is_string()) return Value(json.get<std::string>());
  throw std::invalid_argument(c.name + " must be text" + or_null);
}

// The values of `columns` from `json`, in their order; every column there,
// no other (but `skip`). `of` names the table in a refusal.
template <typename Columns, typename Rule>
void ReadColumns(const Json& json, const Columns& columns, Rule rule, std::string_view skip,
                 const std::string& of, Value* values) {
  std::size_t i = 0;
  for (const auto& column : columns) {
    const std::string name(column.name);
    const auto it = json.find(name);
    if (it == json.end()) {
      throw std::invalid_argument("the column " + name + (of.empty() ? "" : " of " + of) +
                                  " is missing");
    }
    // `values` must have room for every column: an entry's array has thirteen places, and
    // SideRowOf resizes its row beforehand.
    values[i] = FromJson(*it, rule(column));
    ++i;
  }
  // Every column was found and an object holds a name once, so a matching size leaves no room for
  // extras: 13 for an entry, 3 + 1 for sort_hidden with its "table". Otherwise the loop looks for
  // the name to report.
  if (json.size() == i + (skip.empty() ? 0 : 1)) return;
  for (const auto& [name, value] : json.items()) {
    bool known = name == skip;
    for (const auto& column : columns) known = known || column.name == name;
    if (!known) {
      throw std::invalid_argument("the table " + (of.empty() ? "" : of + " ") + "has no column " +
                                  name);
    }
  }
}

bool Required(std::string_view name) {
  return name == "ID" || name == "ORDER1" || name == "ORDER2";
}

Entry EntryOf(const Json& json) {
  Entry entry;
  ReadColumns(
      json, kEntryColumns,
      [](const EntryColumn& c) {
        return ColumnRule{std::string(c.name), c.kind != ColumnKind::kWholeNumber,
                          !Required(c.name)};
      },
      {}, "", entry.data());
  return entry;
}

store::SideRow SideRowOf(const Json& json) {
  const Json& name = json.at(kTableKey);
  // A "table" that is not a string, such as 5, is refused like an unknown name.
  const std::optional<store::SideTable> table =
      name.is_string() ? store::SideTableNamed(name.get<std::string>()) : std::nullopt;
  if (!table) {
    throw std::invalid_argument(
        "\"table\" names no side table of the board (sort_hidden, "
        "sort_ban, sort_origin, sort_moderator or sort_moderation_log)");
  }
  store::SideRow row{*table, {}};
  const auto columns = store::SideColumns(*table);
  row.values.resize(columns.size());
  ReadColumns(
      json, columns,
      [](const store::SideColumn& c) {
        return ColumnRule{std::string(c.name), c.text, c.nullable};
      },
      kTableKey, name.get<std::string>(), row.values.data());
  return row;
}

// The text of a parser's exception without its "[json.exception...] " mark.
std::string Said(const Json::exception& e) {
  // "[json.exception.out_of_range.406] number overflow parsing '1e999999'" becomes "number
  // overflow parsing '1e999999'".
  const std::string what = e.what();
  const std::size_t mark = what.find("] ");
  return mark == std::string::npos ? what : what.substr(mark + 2);
}

}  // namespace

std::string EntryToJson(const Entry& entry) {
  Json object = Json::object();
  for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
    object[std::string(kEntryColumns[i].name)] = ToJson(entry[i]);
  }
  return Dump(object, "entry " + entry[0].ToText());
}

std::string SideRowToJson(const store::SideRow& row) {
  const std::string table(store::SideTableName(row.table));
  Json object = Json::object();
  object[kTableKey] = table;
  const auto columns = store::SideColumns(row.table);
  // The row must hold a value for each column of its table, in the table's order.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    object[std::string(columns[i].name)] = ToJson(row.values[i]);
  }
  return Dump(object, "the row " + row.values[0].ToText() + " of " + table);
}

ExportLine LineFromJson(std::string_view line) {
  // A line is one flat object: anything opened inside it stops the parse
  // there, however deep the rest of the line would go.
  const Json::parser_callback_t flat = [](int depth, Json::parse_event_t event, Json&) {
    // The line's own bracket opens at depth 0, a value's at 1. An outer array passes here and is
    // refused after the parse. The exception is not one of the library's, so it goes past both
    // catches below unchanged.
    if (depth > 0 &&
        (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
      throw std::invalid_argument(
          "a value is an object or an array; each line is one flat JSON object");
    }
    return true;
  };
  Json json;
  try {
    json = Json::parse(line, flat);
  } catch (const Json::parse_error& e) {
    // "parse error at line 1, column 5: syntax error ..."
    const std::string what = Said(e);
    const std::size_t colon = what.find(": ");
    throw std::invalid_argument("not JSON at column " + std::to_string(e.byte) + " (" +
                                (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
  } catch (const Json::exception& e) {  // a number beyond a double's range
    throw std::invalid_argument("a number out of range (" + Said(e) + ")");
  }
  if (!json.is_object()) throw std::invalid_argument("not a JSON object");
  // No entry column is called "table", so the name alone tells the two apart.
  if (json.contains(kTableKey)) return SideRowOf(json);
  return EntryOf(json);
}

}  // namespace vorel::operators
