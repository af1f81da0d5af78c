/*
 * Cuts a character stream into CSV records, one character at a time. Next skips empty lines, notes
 * where the record begins and gathers one field per round of its outer loop; the character that
 * ended the field decides whether another follows. Characters are consumed through Get, which
 * keeps the counts, while sgetc looks at the next one without consuming it.
 */
#include "operators/csv_reader.h"

#include <stdexcept>

namespace vorel::operators {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

}  // namespace

int CsvReader::Get() {
  const int c = in_.sbumpc();
  ++bytes_read_;
  if (c == '\n') ++next_line_;
  return c;
}

bool CsvReader::Next(std::vector<CsvField>& fields) {
  fields.clear();
  int c = Get();
  // Empty lines hold no record.
  while (c == '\n' || (c == '\r' && in_.sgetc() == '\n')) {
    if (c == '\r') Get();
    c = Get();
  }
  if (c == kEnd) return false;
  record_line_ = next_line_;
  for (;;) {
    CsvField field;
    if (c == '"') {
      field.quoted = true;
      const std::int64_t opened = next_line_;
      for (;;) {
        c = Get();
        if (c == kEnd) {
          throw std::invalid_argument("the quoted field begun on line " + std::to_string(opened) +
                                      " is not closed");
        }
        if (c == '"') {
          // Of two quotes in a row the first is kept as text and the second consumed here; a lone
          // one closes the field.
          if (in_.sgetc() != '"') break;
          Get();
        }
        field.text += static_cast<char>(c);
      }
      c = Get();
      if (c == '\r' && in_.sgetc() == '\n') c = Get();
      if (c != ',' && c != '\n' && c != kEnd) {
        throw std::invalid_argument("text after a closing quote on line " +
                                    std::to_string(next_line_));
      }
    } else {
      while (c != ',' && c != '\n' && c != kEnd) {
        if (c == '"') {
          throw std::invalid_argument("a quote inside an unquoted field on line " +
                                      std::to_string(next_line_));
        }
        if (c == '\r' && in_.sgetc() == '\n') {
          c = Get();
          break;
        }
        field.text += static_cast<char>(c);
        c = Get();
      }
    }
    fields.push_back(std::move(field));
    // After a comma another field is read even if the line ends there, so "1," gives two fields,
    // the second empty.
    if (c != ',') return true;
    c = Get();
  }
}

}  // namespace vorel::operators
