/*
 * Copies text up to each "&" and hands what follows to DecodeNumeric or DecodeNamed. Each appends
 * its character to the output itself and returns how many bytes it used; 0 means it appended
 * nothing, and the "&" is then written as it stands. Scanning goes on after the bytes used, so
 * decoded text is never decoded a second time.
 */
#include "base/character_references.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/utf8.h"

namespace vorel {
namespace {

// The name is what follows "&", and its ";" is part of it: "not" and "notin;" are matched as they
// stand, so a name listed only with ";" is not found without it.
struct NamedReference {
  std::string_view name;
  std::string_view text;
};

// Must be sorted by name in byte order, capitals before small letters, because NamedText finds
// entries by binary search.
constexpr NamedReference kNamedReferences[] = {
#include "base/named_character_references.inc"
};

// What browsers show for the numbers 128 to 159, read as Windows-1252.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// No name in the list is longer, its ";" included.
constexpr std::size_t kLongestName = 32;

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDigitOf(char c, int base) {
  return (c >= '0' && c <= '9') ||
         (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Takes only what IsDigitOf accepted. Setting bit 0x20 makes a capital small, so "F" and "f" both
// give 15.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::optional<std::string_view> NamedText(std::string_view name) {
  const auto* found = std::lower_bound(
      std::begin(kNamedReferences), std::end(kNamedReferences), name,
      [](const NamedReference& entry, std::string_view wanted) { return entry.name < wanted; });
  if (found == std::end(kNamedReferences) || found->name != name) return std::nullopt;
  return found->text;
}

char32_t CharacterOfNumber(std::uint32_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) {
    return kReplacement;
  }
  // 150 is 0x96, so entry 22 is taken: U+2013, the en dash.
  if (number >= 0x80 && number <= 0x9F) return kWindows1252[number - 0x80];
  return number;
}

// `rest` starts right after "&#"; the length taken from it, 0 for none.
std::size_t DecodeNumeric(std::string_view rest, std::string& out) {
  std::size_t i = 0;
  int base = 10;
  if (!rest.empty() && (rest[0] == 'x' || rest[0] == 'X')) base = 16, i = 1;
  const std::size_t first_digit = i;
  // Held to 0x110000 after each digit, so the next step reaches at most 0x110000 * 16 + 15, which
  // fits 32 bits; a long number can't wrap round to a valid one.
  std::uint32_t number = 0;
  for (; i < rest.size() && IsDigitOf(rest[i], base); ++i) {
    // Past U+10FFFF it names no character, however far it goes on.
    number = std::min<std::uint32_t>(number * base + DigitValue(rest[i]), 0x110000);
  }
  // Nothing has been written yet, so "&#;" and "&#x;" can be left as text.
  if (i == first_digit) return 0;
  if (i < rest.size() && rest[i] == ';') ++i;
  AppendCodePoint(CharacterOfNumber(number), out);
  return i;
}

// `rest` starts right after "&"; the length taken from it, 0 for none.
std::size_t DecodeNamed(std::string_view rest, std::string& out) {
  std::size_t run = 0;
  while (run < rest.size() && IsAsciiAlphanumeric(rest[run])) ++run;
  if (run == 0) return 0;
  // The whole run with its ";" goes first, so "&notin;" gives U+2209 and not the sign for "not"
  // followed by "in;".
  if (run < rest.size() && rest[run] == ';' && run < kLongestName) {
    if (const auto text = NamedText(rest.substr(0, run + 1))) {
      out += *text;
      return run + 1;
    }
  }
  // The longest of the old names a browser takes without ";".
  for (std::size_t length = std::min(run, kLongestName); length > 0; --length) {
    // For "&notit;" it tries "notit", then "noti", then finds "not" and returns 3, leaving "it;"
    // to be copied as text. The run holds no ";", so only names listed without one can match here.
    if (const auto text = NamedText(rest.substr(0, length))) {
      out += *text;
      return length;
    }
  }
  return 0;
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, amp - i);
    const std::string_view rest = text.substr(amp + 1);
    std::size_t taken = 0;
    if (!rest.starts_with('#')) {
      taken = DecodeNamed(rest, out);
    } else if (const std::size_t numeric = DecodeNumeric(rest.substr(1), out); numeric > 0) {
      // One more for the "#", which DecodeNumeric was not given.
      taken = numeric + 1;
    }
    if (taken == 0) out += '&';
    i = amp + 1 + taken;
  }
  return out;
}

}  // namespace vorel
