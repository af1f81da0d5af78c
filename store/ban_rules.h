// What a ban is and what it matches, apart from where bans are kept: an
// address ban holds one address or a CIDR range (IPv4 or IPv6; an IPv4
// client seen as an IPv4-mapped IPv6 address is matched as IPv4), a name
// ban one name and a mail ban one address or "@domain" for a whole domain,
// a word ban a text found anywhere in the topic or message. Names, mail
// and words are compared as readers see them (base/reader_text.h), so
// case, full-width letters, invisible characters and blanks don't tell
// them apart. Plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::store {

enum class BanKind { kAddress, kName, kMail, kWord };

// "address", "name", "mail", "word".
std::string_view BanKindName(BanKind kind);
std::optional<BanKind> BanKindNamed(std::string_view name);

struct Ban {
  std::int64_t id = 0;
  BanKind kind = BanKind::kAddress;
  std::string value;  // as BanValue made it
  std::string reason;
  std::int64_t added = 0;               // seconds since 1970 UTC
  std::optional<std::int64_t> expires;  // nullopt: until removed
};

// The fields of a save a ban is checked against, as posted.
struct BanSubject {
  std::string_view address = {};
  std::string_view name = {};
  std::string_view mail = {};
  std::string_view topic = {};
  std::string_view message = {};
};

// The value as kept: an address or range in its canonical text (the range's
// host bits cleared), a name without blanks around it, a mail address or
// word also folded to lower case. Throws RefusedValue, naming the
// trouble, for an address that is none, an empty value or one with
// control characters.
std::string BanValue(BanKind kind, std::string_view value);

// A save's fields as readers see them, made once for all the bans it is
// checked against; the message, being markup, with its character
// references decoded first ("c&#97;sino" shows "casino").
struct SeenSubject {
  std::string address;  // as posted, blanks around it left out
  std::string name;
  std::string mail;
  std::string topic;
  std::string message;
};
SeenSubject SeenByReaders(const BanSubject& subject);

// Whether the ban (its value as BanValue made it) matches the save.
bool BanMatches(BanKind kind, std::string_view value, const SeenSubject& seen);

}  // namespace vorel::store
