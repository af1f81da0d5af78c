/*
 * Gathers a file's statements in one pass: each line is cut off the front and trimmed, then ends
 * the statement being gathered, is skipped as a comment, or is joined to it.
 */
#include "store/schema_statements.h"

namespace vorel::store {
namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::vector<std::string> SchemaStatements(std::string_view file_text) {
  std::vector<std::string> statements;
  std::string statement;
  // Takes off one closing ";" and stores nothing when no text is left, so runs of blank lines and
  // the end of the file add no empty statement.
  auto finish = [&] {
    if (!statement.empty() && statement.back() == ';') statement.pop_back();
    if (!statement.empty()) statements.push_back(std::move(statement));
    statement.clear();
  };
  while (!file_text.empty()) {
    const std::size_t end = file_text.find('\n');
    const std::string_view line = Trimmed(file_text.substr(0, end));
    // The last line may have no line end; npos + 1 would wrap to 0 and cut the same line for ever.
    file_text = end == std::string_view::npos ? std::string_view() : file_text.substr(end + 1);
    if (line.empty()) {
      finish();
    } else if (!line.starts_with("--")) {
      if (!statement.empty()) statement += ' ';
      statement += line;
    }
  }
  finish();
  return statements;
}

}  // namespace vorel::store
