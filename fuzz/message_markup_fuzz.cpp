// The stored markup of any typed message: no carriage return is left, the
// only tag in it is "<br>", one for every carriage return, no ">" stands
// outside one, and beside the typed text every "<" stands as "&lt;", every
// ">" as "&gt;", every CR as "<br>" and every other byte as typed.
#include <algorithm>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "store/message_markup.h"

namespace {

constexpr std::string_view kBreak = "<br>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed = vorel::fuzz::AsText(data, size);
  const std::string markup = vorel::store::MessageMarkup(typed);
  const std::string_view stored = markup;

  VOREL_FUZZ_CHECK(stored.find('\r') == std::string_view::npos);
  std::size_t breaks = 0;
  for (std::size_t at = stored.find('<'); at != std::string_view::npos;
       at = stored.find('<', at + 1)) {
    VOREL_FUZZ_CHECK(stored.substr(at, kBreak.size()) == kBreak);
    ++breaks;
  }
  VOREL_FUZZ_CHECK(breaks ==
                   static_cast<std::size_t>(std::count(typed.begin(), typed.end(), '\r')));
  VOREL_FUZZ_CHECK(static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '>')) ==
                   breaks);

  // Walk typed text and markup side by side.
  std::size_t at = 0;
  for (const char c : typed) {
    const std::string_view expected = c == '<'    ? std::string_view("&lt;")
                                      : c == '>'  ? std::string_view("&gt;")
                                      : c == '\r' ? kBreak
                                                  : std::string_view(&c, 1);
    VOREL_FUZZ_CHECK(stored.substr(at, expected.size()) == expected);
    at += expected.size();
  }
  VOREL_FUZZ_CHECK(at == stored.size());
  return 0;
}
