/*
 * Reduces a text to the form in which look-alikes are equal, and tells whether a text shows
 * anything. The first job runs in three passes: broken bytes are replaced, utf8proc normalises,
 * folds and drops ignorable characters, and a last loop joins the blanks. The second job reads the
 * text as it was given, without those passes.
 */
#include "base/reader_text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "base/utf8.h"

namespace vorel {
namespace {

// Unicode's White_Space property; it has held just these since Unicode 6.3.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsDefaultIgnorable(char32_t c) {
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->ignorable;
}

// The text with every byte that begins no well-formed character as U+FFFD,
// which utf8proc needs.
std::string WellFormed(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  char32_t code_point = 0;
  while (!text.empty()) {
    const std::size_t length = DecodeUtf8(text, code_point);
    // Only one byte is dropped, so decoding starts afresh at the next: "a", 0xFF, "b" keeps its
    // "b".
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string Normalised(const std::string& text) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
      static_cast<utf8proc_ssize_t>(text.size()), &mapped,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                     UTF8PROC_CASEFOLD | UTF8PROC_IGNORE));
  // Takes over the buffer utf8proc allocated before the length is looked at, so the throw below
  // frees it too.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (length < 0) throw std::bad_alloc();  // well-formed text fails only for memory
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace

std::string TextAsSeen(std::string_view text) {
  // Ignorable characters must go before blanks are joined: in "a", space, U+200B, space, "b" the
  // two spaces then meet and become one.
  const std::string normalised = Normalised(WellFormed(text));
  std::string out;
  out.reserve(normalised.size());
  bool blank_before = false;
  std::string_view rest = normalised;
  char32_t code_point = 0;
  while (!rest.empty()) {
    const std::size_t length = DecodeUtf8(rest, code_point);
    if (IsWhiteSpace(code_point)) {
      blank_before = true;
    } else {
      // A blank is written only once a visible character follows, and not at the start of the
      // result; that trims both ends without a second pass.
      if (blank_before && !out.empty()) out += ' ';
      blank_before = false;
      out += rest.substr(0, length);
    }
    // Relies on the normalised text being well-formed, since a length of 0 would not move the loop
    // on.
    rest.remove_prefix(length);
  }
  return out;
}

bool ShowsNothing(std::string_view text) {
  char32_t code_point = 0;
  while (!text.empty()) {
    const std::size_t length = DecodeUtf8(text, code_point);
    // A broken byte counts as shown, in keeping with TextAsSeen, which makes it a visible U+FFFD.
    if (length == 0 || !(IsWhiteSpace(code_point) || IsDefaultIgnorable(code_point))) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace vorel
