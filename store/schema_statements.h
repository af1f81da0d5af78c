// A schema file cut into its statements: parted by blank lines, a line
// beginning with "--" a comment, a statement's lines joined with one space
// (indentation and the closing ";" left out), so a trigger or function keeps
// the semicolons of its body. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorel::store {

std::vector<std::string> SchemaStatements(std::string_view file_text);

}  // namespace vorel::store
