// UTF-8 decoding and validation against a reference that decodes each
// sequence to its code point and then judges the number: a text is valid
// exactly when every sequence is complete, in its shortest form, not a
// surrogate and at most U+10FFFF; the decoder finds the same lengths and
// code points. Every valid text stays valid cut at a sequence's start.
#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"

namespace {

// The length of the sequence at `text[at]` when it is well formed (its code
// point then in `code`), else 0.
std::size_t WellFormedSequenceAt(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  code = lead;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;  // a continuation byte, or 0xF8 and above
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortestFrom[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortestFrom[length]) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vorel::fuzz::AsText(data, size);
  bool valid = true;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code = 0;
    const std::size_t length = WellFormedSequenceAt(text, at, code);
    char32_t decoded = 0;
    VOREL_FUZZ_CHECK(vorel::DecodeUtf8(text.substr(at), decoded) == length);
    VOREL_FUZZ_CHECK(length == 0 || decoded == code);
    if (length == 0) {
      valid = false;
      break;
    }
    VOREL_FUZZ_CHECK(vorel::IsValidUtf8(text.substr(0, at)));
    at += length;
  }
  VOREL_FUZZ_CHECK(vorel::IsValidUtf8(text) == valid);
  return 0;
}
