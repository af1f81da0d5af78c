// Query strings and form bodies: decoding fails exactly when a non-empty
// piece between "&"s has a name or value (split at its first "=") that
// does not percent-decode to UTF-8; otherwise there is one item per such
// piece, every name and value is UTF-8, and the items, encoded again as the
// host encodes, decode back to themselves.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "http/percent_coding.h"
#include "http/request_decoding.h"
#include "base/utf8.h"

namespace vorel::http {
namespace {

bool DecodesToUtf8(std::string_view text) {
  const std::optional<std::string> decoded = PercentDecode(text, PlusSign::kBlank);
  return decoded && IsValidUtf8(*decoded);
}

}  // namespace
}  // namespace vorel::http

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::http;
  const std::string_view text = vorel::fuzz::AsText(data, size);
  const std::optional<NameValues> items = DecodeUrlEncoded(text);

  std::size_t pieces = 0;
  bool every_piece_decodes = true;
  std::string_view rest = text;
  while (true) {
    const std::size_t amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    if (!piece.empty()) {
      ++pieces;
      const std::size_t eq = piece.find('=');
      const std::string_view name = piece.substr(0, eq);
      const std::string_view value =
          eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      every_piece_decodes = every_piece_decodes && DecodesToUtf8(name) && DecodesToUtf8(value);
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  VOREL_FUZZ_CHECK(items.has_value() == every_piece_decodes);
  if (!items) return 0;
  VOREL_FUZZ_CHECK(items->size() == pieces);

  std::string encoded;
  for (const NameValue& item : *items) {
    VOREL_FUZZ_CHECK(vorel::IsValidUtf8(item.name) && vorel::IsValidUtf8(item.value));
    if (!encoded.empty()) encoded.push_back('&');
    AppendPercentEncoded(item.name, encoded);
    encoded.push_back('=');
    AppendPercentEncoded(item.value, encoded);
  }
  VOREL_FUZZ_CHECK(DecodeUrlEncoded(encoded) == items);
  return 0;
}
