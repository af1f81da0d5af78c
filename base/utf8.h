// Strict UTF-8 validation of decoded request text: shortest forms only, no
// surrogates, nothing above U+10FFFF. Pure function; any thread.
#pragma once

#include <string_view>

namespace vorel::http {

bool IsValidUtf8(std::string_view text);

}  // namespace vorel::http
