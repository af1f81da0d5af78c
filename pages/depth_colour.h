// The background colour of a reply card by the entry's depth ORDER2: a fixed
// colour for depths 1 to 13, none for any other depth (0, 14 and above, a
// null or a value that is no whole number). Pure function; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "base/value.h"

namespace vorel::pages {

std::optional<std::string_view> DepthColour(const Value& order2);

}  // namespace vorel::pages
