// The markup a message is stored as: every "<" becomes "&lt;", every ">"
// "&gt;" and every carriage return "<br>", in that order; line feeds and
// everything else stay as typed. Pure function.
#pragma once

#include <string>
#include <string_view>

namespace vorel::store {

std::string MessageMarkup(std::string_view typed);

}  // namespace vorel::store
