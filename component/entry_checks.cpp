/*
 * Checks an entry's topic and message before it is stored and throws BadInputError to refuse it.
 * Both checks decode the message's character references first and take the topic as it is.
 */
#include "component/entry_checks.h"

#include <array>
#include <string>

#include "base/ascii_case.h"
#include "base/character_references.h"
#include "base/reader_text.h"
#include "component/visitor_messages.h"
#include "pagehost/page_errors.h"

namespace vorel::component {
namespace {

constexpr std::array<std::string_view, 2> kSchemes{"http://", "https://"};

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == '@';
}

}  // namespace

std::size_t CountWebLinks(std::string_view text) {
  std::size_t links = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    bool scheme = false;
    for (std::string_view s : kSchemes) {
      if (StartsWithIgnoringCase(rest, s)) {
        ++links;
        i += s.size() - 1;
        scheme = true;
        break;
      }
    }
    if (scheme) {
      // A host right after the scheme is that link's, not another.
      if (StartsWithIgnoringCase(text.substr(i + 1), "www.")) i += 4;
      continue;
    }
    if (StartsWithIgnoringCase(rest, "www.") && (i == 0 || !IsWordCharacter(text[i - 1]))) {
      ++links;
      i += 3;
    }
  }
  return links;
}

void RequireTopicOrMessage(const store::PostedEntry& entry) {
  if (ShowsNothing(entry.topic) && ShowsNothing(DecodeCharacterReferences(entry.message))) {
    throw BadInputError(std::string(kEmptyEntryMessage));
  }
}

void HoldToLinkCap(const store::PostedEntry& entry, std::size_t most_links) {
  const std::size_t links =
      CountWebLinks(entry.topic) + CountWebLinks(DecodeCharacterReferences(entry.message));
  // The cap itself is allowed, and a cap of 0 refuses any link.
  if (links <= most_links) return;
  throw BadInputError(TooManyLinksMessage(most_links));
}

}  // namespace vorel::component
