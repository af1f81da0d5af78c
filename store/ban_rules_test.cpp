/*
 * Checks the ban rules with no database: the names of the kinds, the form a ban's value is kept
 * in, and what a kept value matches. The two matching tests are tables of cases run through
 * ExpectMatches, which prepares the ban by BanValue and the subject by SeenByReaders and then asks
 * BanMatches. Those are the steps AddBan and FindBan take between them, so a case covers both
 * preparations as well as the comparison.
 */
#include "store/ban_rules.h"

#include <gtest/gtest.h>

#include <span>

#include "store/store_errors.h"

namespace vorel::store {
namespace {

// The kind is stored by name and read back by BanKindNamed, so a name that did not survive the
// round trip would make ReadBans skip the row.
TEST(BanRulesTest, KindsByName) {
  // The kinds are listed by hand: a new one is not tested until it is added here.
  for (BanKind kind : {BanKind::kAddress, BanKind::kName, BanKind::kMail, BanKind::kWord}) {
    EXPECT_EQ(BanKindNamed(BanKindName(kind)), kind);
  }
  // The lookup is exact, case included, and gives nullopt for an unknown name instead of falling
  // back on some kind.
  EXPECT_EQ(BanKindNamed("Address"), std::nullopt);
  EXPECT_EQ(BanKindNamed("ip"), std::nullopt);
}

TEST(BanRulesTest, ValuesAreKeptInOneForm) {
  struct Case {
    BanKind kind;
    const char* given;
    const char* kept;  // nullptr: refused
  } cases[] = {
      {BanKind::kAddress, "192.0.2.7", "192.0.2.7"},
      {BanKind::kAddress, " 192.0.2.7\t", "192.0.2.7"},
      {BanKind::kAddress, "192.0.2.77/24", "192.0.2.0/24"},
      {BanKind::kAddress, "10.0.0.0/8", "10.0.0.0/8"},
      {BanKind::kAddress, "0.0.0.0/0", "0.0.0.0/0"},
      {BanKind::kAddress, "2001:DB8:0:0::1", "2001:db8::1"},
      {BanKind::kAddress, "2001:db8:1:2:3::/64", "2001:db8:1:2::/64"},
      {BanKind::kAddress, "::ffff:192.0.2.7", "192.0.2.7"},
      {BanKind::kAddress, "192.0.2.0/33", nullptr},
      {BanKind::kAddress, "2001:db8::/129", nullptr},
      {BanKind::kAddress, "192.0.2", nullptr},
      {BanKind::kAddress, "example.com", nullptr},
      {BanKind::kAddress, "", nullptr},
      {BanKind::kName, "  Spammer  ", "Spammer"},
      {BanKind::kName, "壞人", "壞人"},
      {BanKind::kName, " \t ", nullptr},
      {BanKind::kName, "a\nb", nullptr},
      {BanKind::kMail, "Spam@Example.COM", "spam@example.com"},
      {BanKind::kMail, "@Example.com", "@example.com"},
      {BanKind::kMail, "@", nullptr},
      {BanKind::kWord, "Viagra", "viagra"},
  };
  for (const Case& c : cases) {
    // All cases share the two expectations below, so the label tells which kind and value failed.
    const std::string label = std::string(BanKindName(c.kind)) + " \"" + c.given + "\"";
    // The refused cases must be split off first: comparing a string with a null char pointer is
    // undefined.
    if (c.kept == nullptr) {
      EXPECT_THROW(BanValue(c.kind, c.given), RefusedValue) << label;
    } else {
      EXPECT_EQ(BanValue(c.kind, c.given), c.kept) << label;
    }
  }
}

// A case sets the subject's fields it is about and leaves the others at their defaults, so a match
// can't come from a field the case doesn't mention.
struct MatchCase {
  const char* label;
  BanKind kind;
  const char* value;  // as given to BanValue
  BanSubject subject;
  bool matches;
};

// EXPECT_EQ carries on after a mismatch, so one run reports each case that fails. A value BanValue
// refuses would throw instead and end the whole test, so the tables hold acceptable values;
// refusals are tested in ValuesAreKeptInOneForm.
void ExpectMatches(std::span<const MatchCase> cases) {
  for (const MatchCase& c : cases) {
    EXPECT_EQ(BanMatches(c.kind, BanValue(c.kind, c.value), SeenByReaders(c.subject)), c.matches)
        << c.label;
  }
}

TEST(BanRulesTest, WhatEachBanMatches) {
  const MatchCase cases[] = {
      {"one address", BanKind::kAddress, "192.0.2.7", {.address = "192.0.2.7"}, true},
      {"another address", BanKind::kAddress, "192.0.2.7", {.address = "192.0.2.8"}, false},
      {"first of a range", BanKind::kAddress, "10.0.0.0/8", {.address = "10.0.0.0"}, true},
      {"last of a range", BanKind::kAddress, "10.0.0.0/8", {.address = "10.255.255.255"}, true},
      {"just past a range", BanKind::kAddress, "10.0.0.0/8", {.address = "11.0.0.0"}, false},
      {"just before a range", BanKind::kAddress, "10.0.0.0/8", {.address = "9.255.255.255"}, false},
      {"a /32 is its address", BanKind::kAddress, "192.0.2.7/32", {.address = "192.0.2.7"}, true},
      {"every IPv4 address", BanKind::kAddress, "0.0.0.0/0", {.address = "203.0.113.9"}, true},
      {"IPv4 client seen through IPv6",
       BanKind::kAddress,
       "192.0.2.0/24",
       {.address = "::ffff:192.0.2.9"},
       true},
      {"IPv6 range, last address",
       BanKind::kAddress,
       "2001:db8:1:2::/64",
       {.address = "2001:db8:1:2:ffff:ffff:ffff:ffff"},
       true},
      {"IPv6 range, next /64",
       BanKind::kAddress,
       "2001:db8:1:2::/64",
       {.address = "2001:db8:1:3::"},
       false},
      {"IPv6 address written otherwise",
       BanKind::kAddress,
       "2001:db8::1",
       {.address = "2001:0db8:0:0:0:0:0:1"},
       true},
      {"an IPv4 range holds no IPv6 client",
       BanKind::kAddress,
       "0.0.0.0/0",
       {.address = "2001:db8::1"},
       false},
      {"an IPv6 range holds no IPv4 client",
       BanKind::kAddress,
       "::/0",
       {.address = "192.0.2.7"},
       false},
      {"no address", BanKind::kAddress, "0.0.0.0/0", {.address = ""}, false},
      {"name, another case, blanks around", BanKind::kName, "Spammer", {.name = " SPAMMER "}, true},
      {"name within a longer one", BanKind::kName, "Spam", {.name = "Spammer"}, false},
      {"Chinese name", BanKind::kName, "壞人", {.name = "壞人"}, true},
      {"mail, another case",
       BanKind::kMail,
       "spam@example.com",
       {.mail = "Spam@Example.com"},
       true},
      {"mail of another", BanKind::kMail, "spam@example.com", {.mail = "ham@example.com"}, false},
      {"a whole domain", BanKind::kMail, "@example.com", {.mail = "anyone@EXAMPLE.com"}, true},
      {"a domain ending alike",
       BanKind::kMail,
       "@example.com",
       {.mail = "anyone@notexample.com"},
       false},
      {"the domain alone is no address",
       BanKind::kMail,
       "@example.com",
       {.mail = "@example.com"},
       false},
      {"word in the topic", BanKind::kWord, "viagra", {.topic = "Cheap VIAGRA here"}, true},
      {"word in the message",
       BanKind::kWord,
       "casino",
       {.topic = "hello", .message = "<b>CaSiNo</b>"},
       true},
      {"word at the very end", BanKind::kWord, "abc", {.message = "xxabc"}, true},
      {"word split by a line", BanKind::kWord, "abc", {.message = "ab\r\nc"}, false},
      {"word nowhere", BanKind::kWord, "casino", {.topic = "ASP", .message = "SQL"}, false},
      {"word only in the name", BanKind::kWord, "casino", {.name = "casino"}, false},
      {"Chinese word", BanKind::kWord, "博彩", {.message = "最好的博彩網站"}, true},
  };
  ExpectMatches(cases);
}

// What readers can't tell from the banned text is banned too; the ban's
// value may itself be written so.
TEST(BanRulesTest, BansMatchWhatReadersSee) {
  // Character references count in the message alone: &#97; is the letter a, so "c&#97;sino" there
  // reads casino, while a topic or a ban's value holding the same text means it literally. A value
  // of nothing but invisible characters must match nothing, though an empty word is contained in
  // any text. Runs of blanks and wide blanks equal one space, but a missing blank is a difference.
  // Addresses get blanks trimmed and no more: full-width digits are not folded to plain ones.
  const MatchCase cases[] = {
      {"word, a decimal reference", BanKind::kWord, "casino", {.message = "c&#97;sino"}, true},
      {"word, a hex reference", BanKind::kWord, "casino", {.message = "c&#x61;sino"}, true},
      {"word, a soft hyphen by name", BanKind::kWord, "casino", {.message = "cas&shy;ino"}, true},
      {"word, a soft hyphen", BanKind::kWord, "casino", {.message = "cas\u00ADino"}, true},
      {"word, zero-width space", BanKind::kWord, "casino", {.message = "ca\u200Bsino"}, true},
      {"word, zero-width joiner in the topic",
       BanKind::kWord,
       "casino",
       {.topic = "casi\u200Dno"},
       true},
      {"word, byte-order mark", BanKind::kWord, "casino", {.message = "\uFEFFcas\uFEFFino"}, true},
      {"word, full-width letters",
       BanKind::kWord,
       "casino",
       {.message = "\uFF23\uFF21\uFF33\uFF29\uFF2E\uFF2F"},
       true},
      {"word, decomposed form", BanKind::kWord, "caf\u00E9", {.message = "cafe\u0301"}, true},
      {"word, the value decomposed", BanKind::kWord, "cafe\u0301", {.message = "CAF\u00C9"}, true},
      {"word, a reference to a full-width letter",
       BanKind::kWord,
       "casino",
       {.message = "c&#xFF41;sino"},
       true},
      {"word, references in the topic show as typed",
       BanKind::kWord,
       "casino",
       {.topic = "c&#97;sino"},
       false},
      {"word, a typed entity in the ban",
       BanKind::kWord,
       "c&#97;sino",
       {.message = "casino"},
       false},
      {"word, the value nothing but invisible",
       BanKind::kWord,
       "\u200B",
       {.message = "anything"},
       false},
      {"name, ideographic spaces around",
       BanKind::kName,
       "Spammer",
       {.name = "\u3000Spammer\u3000"},
       true},
      {"name, no-break spaces around", BanKind::kName, "Spammer", {.name = "\u00A0Spammer"}, true},
      {"name, a doubled inner space", BanKind::kName, "Bad Man", {.name = "Bad  Man"}, true},
      {"name, an em space within", BanKind::kName, "Bad Man", {.name = "Bad\u2003Man"}, true},
      {"name, zero-width space within", BanKind::kName, "壞人", {.name = "壞\u200B人"}, true},
      {"name, full-width letters", BanKind::kName, "Spammer", {.name = "\uFF33pammer"}, true},
      {"name, blanks are no letters", BanKind::kName, "Bad Man", {.name = "BadMan"}, false},
      {"name, the value nothing but invisible", BanKind::kName, "\u200B", {.name = ""}, false},
      {"mail, full-width letters and at sign",
       BanKind::kMail,
       "spam@example.com",
       {.mail = "\uFF53pam\uFF20example.com"},
       true},
      {"mail, zero-width space",
       BanKind::kMail,
       "spam@example.com",
       {.mail = "sp\u200Bam@example.com"},
       true},
      {"mail, ideographic space around",
       BanKind::kMail,
       "@example.com",
       {.mail = "\u3000a@EXAMPLE.com\u3000"},
       true},
      {"mail, full-width at sign in the domain ban",
       BanKind::kMail,
       "@example.com",
       {.mail = "a\uFF20example.com"},
       true},
      {"address, blanks around", BanKind::kAddress, "192.0.2.7", {.address = " 192.0.2.7 "}, true},
      {"address, full-width digits are no address",
       BanKind::kAddress,
       "192.0.2.7",
       {.address = "\uFF11\uFF19\uFF12.0.2.7"},
       false},
  };
  ExpectMatches(cases);
}

}  // namespace
}  // namespace vorel::store
