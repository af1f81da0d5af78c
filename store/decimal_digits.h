// Reading a number a visitor typed where only a plain whole number will do
// (an ICQ number, the entry a reply answers): one or more ASCII digits 0-9,
// no sign, no blanks, within 64 bits. Pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::store {

// The number, or nullopt for anything else.
std::optional<std::int64_t> ParseDecimalDigits(std::string_view text);

}  // namespace vorel::store
