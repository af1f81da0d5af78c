/*
 * Turns JSON lines into entries and then side table rows, holding one line's text at a time. Next
 * and NextSideRow both draw from NextLine, which takes its text from ReadLine. The first side row
 * that Next meets ends the entries and waits in first_side_row_, so a caller has to run Next to
 * its end before asking for side rows.
 */
#include "operators/json_lines_source.h"

#include <stdexcept>

#include "operators/operator_error.h"

namespace vorel::operators {

bool JsonLinesSource::ReadLine() {
  text_.clear();
  std::streambuf& in = *in_.rdbuf();
  constexpr int kEnd = std::char_traits<char>::eof();
  int c = in.sbumpc();
  if (c == kEnd) return false;
  ++line_;
  for (; c != kEnd && c != '\n'; c = in.sbumpc()) {
    // Tested before the byte is added: a line of exactly kLongestLine bytes passes, and one byte
    // more throws.
    if (text_.size() == kLongestLine) {
      throw ImportError(line_, "the line is longer than " +
                                   std::to_string(kLongestLine / (1024 * 1024)) +
                                   " MiB; an entry's line is far shorter, so this is no export");
    }
    text_ += static_cast<char>(c);
  }
  // Counted before the '\r' is dropped: "ab\r\n" adds 4, a last "ab" with no line end adds 2.
  bytes_read_ += static_cast<std::int64_t>(text_.size()) + (c == '\n' ? 1 : 0);
  if (!text_.empty() && text_.back() == '\r') text_.pop_back();
  return true;
}

std::optional<ExportLine> JsonLinesSource::NextLine() {
  try {
    while (ReadLine()) {
      if (text_.find_first_not_of(" \t") == std::string::npos) continue;
      try {
        return LineFromJson(text_);
      } catch (const std::invalid_argument& e) {
        throw ImportError(line_, e.what());
      }
    }
  } catch (const std::ios_base::failure&) {
    // Reading through the streambuf leaves the stream's state bits alone, so the failure is noted
    // here for the bad() test below.
    in_.setstate(std::ios::badbit);
  }
  // A read cut short by Ctrl-C ends like the end of the file: not taken as one.
  stop_.Check();
  if (in_.bad()) throw OperatorError("cannot read the file after line " + std::to_string(line_));
  return std::nullopt;
}

bool JsonLinesSource::Next(Entry& entry) {
  if (entries_ended_) return false;
  std::optional<ExportLine> next = NextLine();
  if (!next || std::holds_alternative<store::SideRow>(*next)) {
    entries_ended_ = true;
    if (next) first_side_row_ = std::get<store::SideRow>(std::move(*next));
    return false;
  }
  entry = std::get<Entry>(*next);
  return true;
}

bool JsonLinesSource::NextSideRow(store::SideRow& row) {
  if (first_side_row_) {
    row = std::move(*first_side_row_);
    first_side_row_.reset();
    return true;
  }
  std::optional<ExportLine> next = NextLine();
  if (!next) return false;
  if (std::holds_alternative<Entry>(*next)) {
    throw ImportError(line_, "an entry after the rows of the side tables; the entries come first");
  }
  row = std::get<store::SideRow>(std::move(*next));
  return true;
}

}  // namespace vorel::operators
