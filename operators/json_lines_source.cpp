#include "operators/json_lines_source.h"

#include <stdexcept>

#include "operators/entry_json.h"
#include "operators/operator_error.h"

namespace vorel::operators {

bool JsonLinesSource::Next(Entry& entry) {
  while (std::getline(in_, text_)) {
    ++line_;
    bytes_read_ += static_cast<std::int64_t>(text_.size()) + 1;
    if (!text_.empty() && text_.back() == '\r') text_.pop_back();
    if (text_.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      entry = EntryFromJson(text_);
    } catch (const std::invalid_argument& e) {
      throw ImportError(line_, e.what());
    }
    return true;
  }
  // A read cut short by Ctrl-C ends like the end of the file: not taken as one.
  stop_.Check();
  if (in_.bad()) throw OperatorError("cannot read the file after line " + std::to_string(line_));
  return false;
}

}  // namespace vorel::operators
