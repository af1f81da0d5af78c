// Percent-decoding anything a request can carry, with "+" read either way:
// it fails exactly when a "%" lacks two hex digits after it, every escape
// gives one byte, reading "+" as a blank is reading it as itself after
// turning it into a blank, and what decodes, encoded again, is made of
// A-Z, a-z, 0-9 and upper-case "%XX" only and decodes back to itself.
#include <algorithm>
#include <cctype>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "http/percent_coding.h"

namespace vorel::http {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool EscapesAreWellFormed(std::string_view text) {
  for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 3)) {
    if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
      return false;
    }
  }
  return true;
}

bool IsEncodedForm(std::string_view encoded) {
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (std::isalnum(static_cast<unsigned char>(c))) continue;
    if (c != '%' || i + 2 >= encoded.size()) return false;
    for (const char digit : encoded.substr(i + 1, 2)) {
      if (!std::isdigit(static_cast<unsigned char>(digit)) && (digit < 'A' || digit > 'F')) {
        return false;
      }
    }
    i += 2;
  }
  return true;
}

void CheckRoundTrip(std::string_view bytes) {
  std::string encoded;
  AppendPercentEncoded(bytes, encoded);
  VOREL_FUZZ_CHECK(IsEncodedForm(encoded));
  VOREL_FUZZ_CHECK(PercentDecode(encoded, PlusSign::kBlank) == bytes);
  VOREL_FUZZ_CHECK(PercentDecode(encoded, PlusSign::kLiteral) == bytes);
}

}  // namespace
}  // namespace vorel::http

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::http;
  const std::string_view text = vorel::fuzz::AsText(data, size);
  const std::optional<std::string> literal = PercentDecode(text, PlusSign::kLiteral);
  const std::optional<std::string> blank = PercentDecode(text, PlusSign::kBlank);
  VOREL_FUZZ_CHECK(literal.has_value() == EscapesAreWellFormed(text));
  VOREL_FUZZ_CHECK(blank.has_value() == literal.has_value());
  if (literal) {
    const auto escapes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '%'));
    VOREL_FUZZ_CHECK(literal->size() == text.size() - 2 * escapes);
    std::string plus_as_blank(text);
    std::replace(plus_as_blank.begin(), plus_as_blank.end(), '+', ' ');
    VOREL_FUZZ_CHECK(PercentDecode(plus_as_blank, PlusSign::kLiteral) == blank);
    CheckRoundTrip(*literal);
  }
  CheckRoundTrip(text);
  return 0;
}
