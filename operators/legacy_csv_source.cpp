/*
 * Reads a CSV table into entries, finding each column by its header name. The first call of Next
 * reads the header and fills position_, which maps an entry's column to its field in a record.
 * Each record is then checked for its field count and converted field by field. What the reader or
 * Convert throws as std::invalid_argument becomes an ImportError with a line number.
 */
#include "operators/legacy_csv_source.h"

#include <stdexcept>

#include "base/ascii_case.h"
#include "base/utf8.h"
#include "base/whole_number.h"
#include "operators/legacy_date.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// Marks a column the header hasn't named; no field index gets this high.
constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

bool Required(std::string_view column) { return column == "ID" || column == "ORDER2"; }

// "123", "-5", and "123.000" as a whole number; nullopt otherwise.
std::optional<std::int64_t> WholeNumberOf(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    // Only zeros may follow the dot: "123.000" and "123." go on as "123", while "12.50" is refused
    // for its 5.
    if (text.find_first_not_of('0', dot + 1) != std::string_view::npos) return std::nullopt;
    text = text.substr(0, dot);
  }
  // The sign is left out of the count. Eighteen digits always fit an int64, whose largest value
  // has nineteen.
  const std::size_t digits_at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() - digits_at > 18) return std::nullopt;
  return ParseWholeNumber(text, Sign::kMinusOrPlus);
}

}  // namespace

void LegacyCsvSource::ReadHeader() {
  header_read_ = true;
  try {
    if (!reader_.Next(fields_)) throw ImportError(1, "the file is empty; it needs a header line");
  } catch (const std::invalid_argument& e) {
    throw ImportError(reader_.line(), e.what());
  }
  header_fields_ = fields_.size();
  position_.fill(kUnset);
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    for (std::size_t c = 0; c < kEntryColumns.size(); ++c) {
      // A column named twice in the header is read from its last place, as the later index
      // overwrites the earlier.
      if (EqualsIgnoringCase(fields_[f].text, kEntryColumns[c].name)) position_[c] = f;
    }
  }
  for (std::size_t c = 0; c < kEntryColumns.size(); ++c) {
    if (position_[c] == kUnset) {
      throw ImportError(reader_.line(),
                        "the header line has no column " + std::string(kEntryColumns[c].name));
    }
  }
}

Value LegacyCsvSource::Convert(const CsvField& field, std::size_t column) const {
  const EntryColumn& c = kEntryColumns[column];
  const std::string name(c.name);
  // A quoted empty text goes on to the end and comes out as the same empty text; a quoted empty
  // number or date is still a null.
  if (field.text.empty() && (c.kind != ColumnKind::kText || !field.quoted)) {
    if (Required(c.name)) throw std::invalid_argument(name + " is empty");
    return c.kind == ColumnKind::kText ? Value(std::string()) : Value::Null();
  }
  switch (c.kind) {
    case ColumnKind::kWholeNumber:
      if (const auto n = WholeNumberOf(field.text)) return Value(*n);
      throw std::invalid_argument(name + " is not a whole number: " + field.text);
    case ColumnKind::kDate:
      if (auto date = TableDateOf(field.text)) return Value(std::move(*date));
      throw std::invalid_argument(name + " is not a date as MM/DD/YY HH:MM:SS or " +
                                  "YYYY-MM-DD HH:MM:SS: " + field.text);
    case ColumnKind::kText:
      break;
  }
  if (!IsValidUtf8(field.text)) {
    throw std::invalid_argument(name +
                                " is not UTF-8 text; convert the file first, as with "
                                "iconv -f BIG5 -t UTF-8 (mdb-export writes UTF-8)");
  }
  return Value(field.text);
}

bool LegacyCsvSource::Next(Entry& entry) {
  if (!header_read_) ReadHeader();
  bool more = false;
  try {
    more = reader_.Next(fields_);
  } catch (const std::invalid_argument& e) {
    // A stop in the middle of a quoted field can look like a missing quote, so the stop request is
    // asked about before the CSV is blamed.
    stop_.Check();
    throw ImportError(reader_.line(), e.what());
  }
  if (!more) {
    stop_.Check();  // a read cut short by Ctrl-C is not the end of the file
    if (in_.bad()) throw OperatorError("cannot read the file after line " + std::to_string(line()));
    return false;
  }
  // position_ holds places in the header, so a shorter record would be indexed past its end in the
  // loop below.
  if (fields_.size() != header_fields_) {
    throw ImportError(line(), "the record has " + std::to_string(fields_.size()) +
                                  " fields, the header " + std::to_string(header_fields_));
  }
  try {
    for (std::size_t c = 0; c < kEntryColumns.size(); ++c) {
      entry[c] = Convert(fields_[position_[c]], c);
    }
  } catch (const std::invalid_argument& e) {
    throw ImportError(line(), e.what());
  }
  return true;
}

}  // namespace vorel::operators
