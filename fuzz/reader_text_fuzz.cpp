// Any text as readers see it: its references decoded keep well-formed
// UTF-8 well-formed and leave a text without "&" as it is; its seen form is
// well-formed, has no blank at either end nor two together, and is empty
// for a text that shows nothing.
#include "base/character_references.h"
#include "base/reader_text.h"
#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vorel::fuzz::AsText(data, size);
  const bool well_formed = vorel::IsValidUtf8(text);

  const std::string decoded = vorel::DecodeCharacterReferences(text);
  if (well_formed) VOREL_FUZZ_CHECK(vorel::IsValidUtf8(decoded));
  if (text.find('&') == std::string_view::npos) VOREL_FUZZ_CHECK(decoded == text);

  const std::string seen = vorel::TextAsSeen(decoded);
  VOREL_FUZZ_CHECK(vorel::IsValidUtf8(seen));
  VOREL_FUZZ_CHECK(!seen.starts_with(' ') && !seen.ends_with(' '));
  VOREL_FUZZ_CHECK(seen.find("  ") == std::string::npos);
  if (vorel::ShowsNothing(decoded)) VOREL_FUZZ_CHECK(seen.empty());
  return 0;
}
