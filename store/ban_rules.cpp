/*
 * Brings a ban's value into its kept form and decides whether a ban matches a save. BanValue
 * checks and normalises the value, SeenByReaders prepares the save's fields, and BanMatches
 * compares the two. Names, mail and words pass through TextAsSeen on both sides, so a change to
 * one side alone would stop equal texts from matching.
 */
#include "store/ban_rules.h"

#include "base/ascii_case.h"
#include "base/character_references.h"
#include "base/ip_address.h"
#include "base/reader_text.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool AddressInRange(std::string_view range, std::string_view client) {
  const std::optional<AddressRange> parsed = AddressRange::Parse(range);
  // A range that does not parse matches no client.
  return parsed && parsed->Contains(client);
}

// `seen_rule` and `seen_mail` as TextAsSeen made them.
bool MailMatches(std::string_view seen_rule, std::string_view seen_mail) {
  // front() needs a rule that is not empty; BanMatches returns before this call when it is.
  if (seen_rule.front() == '@') {
    return seen_mail.size() > seen_rule.size() && seen_mail.ends_with(seen_rule);
  }
  return seen_mail == seen_rule;
}

}  // namespace

std::string_view BanKindName(BanKind kind) {
  switch (kind) {
    case BanKind::kAddress:
      return "address";
    case BanKind::kName:
      return "name";
    case BanKind::kMail:
      return "mail";
    case BanKind::kWord:
      return "word";
  }
  return "address";
}

std::optional<BanKind> BanKindNamed(std::string_view name) {
  for (BanKind kind : {BanKind::kAddress, BanKind::kName, BanKind::kMail, BanKind::kWord}) {
    if (name == BanKindName(kind)) return kind;
  }
  return std::nullopt;
}

std::string BanValue(BanKind kind, std::string_view value) {
  const std::string_view trimmed = Trimmed(value);
  if (trimmed.empty()) throw RefusedValue("a ban needs a value that is not blank");
  for (const char c : trimmed) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
    // refused as control characters. Blanks at the ends are already trimmed, so only an inner tab
    // or line break is refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      throw RefusedValue("a ban's value may not hold control characters");
    }
  }
  switch (kind) {
    case BanKind::kAddress: {
      const std::optional<AddressRange> range = AddressRange::Parse(trimmed);
      if (!range) {
        throw RefusedValue("\"" + std::string(trimmed) +
                           "\" is no IPv4 or IPv6 address or CIDR range");
      }
      return range->text();
    }
    case BanKind::kName:
      return std::string(trimmed);
    case BanKind::kMail:
      if (trimmed == "@") throw RefusedValue("a mail ban needs an address or @domain");
      return FoldedAsciiCase(trimmed);
    case BanKind::kWord:
      return FoldedAsciiCase(trimmed);
  }
  return std::string(trimmed);
}

SeenSubject SeenByReaders(const BanSubject& subject) {
  return SeenSubject{
      .address = std::string(Trimmed(subject.address)),
      .name = TextAsSeen(subject.name),
      .mail = TextAsSeen(subject.mail),
      .topic = TextAsSeen(subject.topic),
      .message = TextAsSeen(DecodeCharacterReferences(subject.message)),
  };
}

bool BanMatches(BanKind kind, std::string_view value, const SeenSubject& seen) {
  if (value.empty()) return false;
  if (kind == BanKind::kAddress) return AddressInRange(value, seen.address);
  // A value readers would see as nothing matches nothing.
  const std::string seen_value = TextAsSeen(value);
  // find() with an empty word succeeds at position 0, so such a ban would match every save.
  if (seen_value.empty()) return false;
  switch (kind) {
    case BanKind::kAddress:
      break;
    case BanKind::kName:
      return seen.name == seen_value;
    case BanKind::kMail:
      return MailMatches(seen_value, seen.mail);
    case BanKind::kWord:
      return seen.topic.find(seen_value) != std::string::npos ||
             seen.message.find(seen_value) != std::string::npos;
  }
  return false;
}

}  // namespace vorel::store
