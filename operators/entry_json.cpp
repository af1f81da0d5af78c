/*
 * Turns an entry into one line of JSON and back, walking kEntryColumns both ways so that names,
 * order and kinds come from one table. Writing maps each value by its own kind; its text is
 * checked as UTF-8 when the object is dumped. Reading parses the line, converts it column by
 * column, and looks for unknown names last. A bad line leaves as std::invalid_argument without its
 * line number, which JsonLinesSource adds.
 */
#include "operators/entry_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const Value& v) {
  switch (v.kind()) {
    case ValueKind::kEmpty:
    case ValueKind::kNull:
      return nullptr;
    case ValueKind::kInteger:
      return *v.ToInteger();
    case ValueKind::kReal:
      // A real goes by way of its text, so the number written is what ToText shows, read back as a
      // double.
      return std::stod(v.ToText());
    case ValueKind::kText:
    case ValueKind::kDate:
      break;
  }
  return v.ToText();
}

bool Required(std::size_t column) {
  const std::string_view name = kEntryColumns[column].name;
  return name == "ID" || name == "ORDER1" || name == "ORDER2";
}

Value FromJson(const Json& json, std::size_t column) {
  const EntryColumn& c = kEntryColumns[column];
  const std::string name(c.name);
  if (json.is_null()) {
    if (Required(column)) throw std::invalid_argument(name + " must not be null");
    return Value::Null();
  }
  if (c.kind == ColumnKind::kWholeNumber) {
    // A number with a fraction part is floating point to the parser, so 3.0 is refused just as 3.5
    // is.
    if (json.is_number_integer()) return Value(json.get<std::int64_t>());
    throw std::invalid_argument(name + " must be a whole number" +
                                (Required(column) ? "" : " or null"));
  }
  // ADDDATE comes here too: it stays text, and its form is not looked at.
  if (json.is_string()) return Value(json.get<std::string>());
  throw std::invalid_argument(name + " must be text" + (Required(column) ? "" : " or null"));
}

}  // namespace

std::string EntryToJson(const Entry& entry) {
  Json object = Json::object();
  for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
    object[std::string(kEntryColumns[i].name)] = ToJson(entry[i]);
  }
  try {
    // The strict dump is what finds bad UTF-8; building the object takes any bytes.
    return object.dump();
  } catch (const Json::type_error&) {
    throw OperatorError("entry " + entry[0].ToText() + " holds text that is not UTF-8");
  }
}

Entry EntryFromJson(std::string_view line) {
  Json json;
  try {
    json = Json::parse(line);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    throw std::invalid_argument("not JSON at column " + std::to_string(e.byte) + " (" +
                                (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
  }
  if (!json.is_object()) throw std::invalid_argument("not a JSON object");
  Entry entry;
  for (std::size_t i = 0; i < kEntryColumns.size(); ++i) {
    const auto it = json.find(std::string(kEntryColumns[i].name));
    if (it == json.end()) {
      throw std::invalid_argument("the column " + std::string(kEntryColumns[i].name) +
                                  " is missing");
    }
    entry[i] = FromJson(*it, i);
  }
  // All thirteen names were found above and an object holds a name once, so another size means
  // there are extra ones. Names compare exactly: "Order1" is not ORDER1.
  if (json.size() != kEntryColumns.size()) {
    for (const auto& [name, value] : json.items()) {
      bool known = false;
      for (const EntryColumn& c : kEntryColumns) known = known || c.name == name;
      if (!known) throw std::invalid_argument("the table has no column " + name);
    }
  }
  return entry;
}

}  // namespace vorel::operators
