#include "store/ban_rules.h"

#include "base/ascii_case.h"
#include "base/ip_address.h"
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
  return parsed && parsed->Contains(Trimmed(client));
}

bool ContainsIgnoringCase(std::string_view text, std::string_view folded_word) {
  if (folded_word.empty() || folded_word.size() > text.size()) return false;
  for (std::size_t i = 0; i + folded_word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, folded_word.size()), folded_word)) return true;
  }
  return false;
}

bool MailMatches(std::string_view folded_rule, std::string_view mail) {
  const std::string_view given = Trimmed(mail);
  if (folded_rule.front() == '@') {
    return given.size() > folded_rule.size() &&
           EqualsIgnoringCase(given.substr(given.size() - folded_rule.size()), folded_rule);
  }
  return EqualsIgnoringCase(given, folded_rule);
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

bool BanMatches(BanKind kind, std::string_view value, const BanSubject& subject) {
  if (value.empty()) return false;
  switch (kind) {
    case BanKind::kAddress:
      return AddressInRange(value, subject.address);
    case BanKind::kName:
      return EqualsIgnoringCase(Trimmed(subject.name), value);
    case BanKind::kMail:
      return MailMatches(value, subject.mail);
    case BanKind::kWord:
      return ContainsIgnoringCase(subject.topic, value) ||
             ContainsIgnoringCase(subject.message, value);
  }
  return false;
}

}  // namespace vorel::store
