/*
 * Writes the feed by appending to one string, head first and then the entries in the order given.
 * The feed's date is settled before any entry is written, because an entry without a readable date
 * borrows it. Board text goes through XmlEscape as it is appended, while ids come from the stamp
 * and the entry's number alone.
 */
#include "pages/atom_feed.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "pages/feed_time.h"
#include "pages/thread_page.h"
#include "pages/xml_text.h"

namespace vorel::pages {
namespace {

// The feed's own date: that of its newest entry with a date the board
// reads (an entry's ADDDATE may be another tool's text).
std::string FeedUpdated(const FeedInput& input) {
  // Entries come newest first, so the first date that can be read is the newest one.
  for (const store::MessageRow& row : input.entries) {
    if (std::optional<std::string> time = FeedTime(row.adddate)) return *std::move(time);
  }
  return std::string(kFeedTimeOfNoEntry);
}

// An entry without a date the board reads has the feed's, never one made up.
void AppendEntry(const FeedInput& input, const store::MessageRow& row,
                 const std::string& feed_updated, std::string& out) {
  out += "<entry>\n<id>";
  out += FeedEntryUrn(input.board_stamp, row.id.ToInteger().value_or(0));
  out += "</id>\n<title type=\"text\">";
  out += XmlEscape(row.topic.ToText());
  out += "</title>\n<updated>";
  out += FeedTime(row.adddate).value_or(feed_updated);
  out += "</updated>\n<link rel=\"alternate\" type=\"text/html\" href=\"/";
  out += ThreadPlaceAddress(row.id.ToInteger().value_or(0));
  out += "\"/>\n";
  // An entry without a name has the feed's author.
  if (!row.name.IsBlank()) {
    out += "<author><name>";
    out += XmlEscape(row.name.ToText());
    out += "</name></author>\n";
  }
  out += "<content type=\"html\">";
  // Escaping the markup once makes it text to the XML parser: a br tag goes out as &lt;br&gt; and
  // the feed reader gets the tag back.
  out += XmlEscape(row.message.ToText());
  out += "</content>\n</entry>\n";
}

}  // namespace

std::string FeedEntryUrn(std::int64_t board_stamp, std::int64_t id) {
  const auto stamp = static_cast<std::uint64_t>(board_stamp);
  // The stamp's top 48 bits stay in place, 8 is the version digit, and bits 4 to 15 fill the rest;
  // the lowest four bits are dropped. A stamp ending in CDEF gives the group 8cde.
  const std::uint64_t high = (stamp & 0xFFFFFFFFFFFF0000ull) | 0x8000u | ((stamp >> 4) & 0xFFFu);
  // The top two bits are fixed to binary 10, the UUID variant, so the ID keeps its low 62 bits and
  // ID 7 ends in 8000-000000000007.
  const std::uint64_t low =
      0x8000000000000000ull | (static_cast<std::uint64_t>(id) & 0x3FFFFFFFFFFFFFFFull);
  // The prefix of 9 characters, the UUID's 36 and the terminator need 46.
  char urn[64];
  std::snprintf(urn, sizeof urn,
                "urn:uuid:%08" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%012" PRIx64,
                high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF, low >> 48,
                low & std::uint64_t{0xFFFFFFFFFFFF});
  return urn;
}

std::string AtomFeed(const FeedInput& input) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n<title type=\"text\">";
  out += XmlEscape(kFeedTitle);
  out += "</title>\n<id>";
  out += FeedEntryUrn(input.board_stamp, 0);
  out += "</id>\n<updated>";
  const std::string updated = FeedUpdated(input);
  out += updated;
  out += "</updated>\n<author><name>";
  out += XmlEscape(kFeedTitle);
  out +=
      "</name></author>\n"
      "<link rel=\"self\" type=\"application/atom+xml\" href=\"/feed.atom\"/>\n"
      "<link rel=\"alternate\" type=\"text/html\" href=\"/sort.asp\"/>\n";
  if (input.links_search) {
    out +=
        "<link rel=\"search\" type=\"application/opensearchdescription+xml\" "
        "href=\"/opensearch.xml\"/>\n";
  }
  out += "<generator>vorel</generator>\n";
  for (const store::MessageRow& row : input.entries) AppendEntry(input, row, updated, out);
  out += "</feed>\n";
  return out;
}

}  // namespace vorel::pages
