// Percent-encoding as the host reads and writes it: decoding query strings,
// form bodies, cookie values and path segments, and encoding cookie names,
// keys and values (every byte but A-Z, a-z, 0-9, upper-case hex).
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel::http {

// Whether "+" stands for a blank (query strings, forms, cookies) or for
// itself (paths).
enum class PlusSign { kBlank, kLiteral };

// The decoded bytes, or nullopt when a "%" is not followed by two hex digits.
// The result is not checked for UTF-8.
std::optional<std::string> PercentDecode(std::string_view text, PlusSign plus);

// Appends `text` to `out` with every byte but A-Z, a-z and 0-9 as %XX.
void AppendPercentEncoded(std::string_view text, std::string& out);

}  // namespace vorel::http
