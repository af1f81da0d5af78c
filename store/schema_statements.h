// How a schema file is cut into the statements it sends: statements are
// parted by blank lines, a line that begins with "--" is a comment, and a
// statement's lines are joined with one space, its indentation and the
// closing ";" left out. So a trigger or a function keeps the semicolons of
// its body, and a statement can be laid out over lines as reads best.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorel::store {

std::vector<std::string> SchemaStatements(std::string_view file_text);

}  // namespace vorel::store
