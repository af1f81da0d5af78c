/*
 * Checks the framing rules and the absolute-target rewrite through tables of labelled cases, with
 * no server or socket. Fields builds a request that names one host, and a test changes a copy
 * where a case needs another version or host count. One table holds requests that may be read on,
 * the next holds refusals with their status and message, and the last pairs targets with paths.
 * The label is printed with a failed check, since a loop hides which case it was.
 */
#include "http/request_framing.h"

#include <gtest/gtest.h>

#include "http/visitor_messages.h"

namespace vorel::http {
namespace {

// An HTTP/1.1 request with one Host and the given Transfer-Encoding and
// Content-Length fields; the parser reads it as chunked as it says.
FramingFields Fields(std::string_view transfer_encoding, int transfer_encoding_fields,
                     int content_length_fields, bool read_as_chunked) {
  // Starts from the struct's defaults, so version stays 11 unless a test changes it afterwards.
  FramingFields fields;
  fields.host_fields = 1;
  fields.transfer_encoding = transfer_encoding;
  fields.transfer_encoding_fields = transfer_encoding_fields;
  fields.content_length_fields = content_length_fields;
  fields.read_as_chunked = read_as_chunked;
  return fields;
}

TEST(CheckFramingTest, ReadsOnWhenTheEndCanBeToldAndOneHostIsNamed) {
  struct Case {
    const char* label;
    FramingFields fields;
  };
  // Built from the bare struct, not by Fields, so host_fields stays 0; with version 10 that is
  // accepted.
  FramingFields old_without_host;
  old_without_host.version = 10;
  const Case cases[] = {
      {"no body", Fields("", 0, 0, false)},
      {"Content-Length", Fields("", 0, 1, false)},
      {"the same Content-Length twice (the parser checks they agree)", Fields("", 0, 2, false)},
      {"chunked", Fields("chunked", 1, 0, true)},
      {"chunked in capitals, blanks around", Fields(" \tChunked ", 1, 0, true)},
      {"empty items around chunked", Fields(", chunked,", 1, 0, true)},
      {"HTTP/1.0 naming no host", old_without_host},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckFraming(c.fields), std::nullopt) << c.label;
  }
}

// Covers both kinds of refusal: an end that can't be told, and a host that is missing or named
// twice. Several cases would break more than one rule, and the table pins the answer that comes
// first.
TEST(CheckFramingTest, RefusesWhatCouldBeReadToTheWrongEnd) {
  struct Case {
    const char* label;
    FramingFields fields;
    HttpStatus status;
    std::string_view message;
  };
  // Valid but for its version: the same fields at version 11 are accepted, so the refusal can come
  // from the version check alone.
  FramingFields old_chunked = Fields("chunked", 1, 0, true);
  old_chunked.version = 10;
  FramingFields no_host = Fields("", 0, 0, false);
  no_host.host_fields = 0;
  FramingFields two_hosts = Fields("", 0, 0, false);
  two_hosts.host_fields = 2;
  const std::string_view untellable = kUntellableLengthMessage;
  // "gzip" and "gzip, chunked" differ in status on purpose: the first leaves the end open and gets
  // 400, the second has a known end but a coding that isn't taken and gets 501.
  const Case cases[] = {
      {"unknown coding", Fields("xchunked", 1, 0, false), HttpStatus::kBadRequest, untellable},
      {"identity", Fields("identity", 1, 0, false), HttpStatus::kBadRequest, untellable},
      {"gzip", Fields("gzip", 1, 0, false), HttpStatus::kBadRequest, untellable},
      {"chunked, then gzip", Fields("chunked, gzip", 1, 0, false), HttpStatus::kBadRequest,
       untellable},
      {"chunked, then gzip in two fields", Fields("chunked,gzip", 2, 0, true),
       HttpStatus::kBadRequest, untellable},
      {"chunked twice", Fields("chunked, chunked", 1, 0, true), HttpStatus::kBadRequest,
       untellable},
      {"chunked with a parameter", Fields("chunked;a=b", 1, 0, true), HttpStatus::kBadRequest,
       untellable},
      {"no coding", Fields("", 1, 0, false), HttpStatus::kBadRequest, untellable},
      {"only empty items", Fields(" , ,", 1, 0, false), HttpStatus::kBadRequest, untellable},
      {"chunked and Content-Length", Fields("chunked", 1, 1, true), HttpStatus::kBadRequest,
       untellable},
      {"unknown coding and Content-Length", Fields("xchunked", 1, 1, false),
       HttpStatus::kBadRequest, untellable},
      {"chunked in HTTP/1.0", old_chunked, HttpStatus::kBadRequest, untellable},
      {"chunked the parser does not read as chunked", Fields("chunked", 1, 0, false),
       HttpStatus::kBadRequest, untellable},
      {"read as chunked with no Transfer-Encoding", Fields("", 0, 0, true), HttpStatus::kBadRequest,
       untellable},
      {"gzip, then chunked", Fields("gzip, chunked", 1, 0, true), HttpStatus::kNotImplemented,
       kUnknownCodingMessage},
      {"HTTP/1.1 naming no host", no_host, HttpStatus::kBadRequest, kHostMessage},
      {"two hosts", two_hosts, HttpStatus::kBadRequest, kHostMessage},
  };
  for (const Case& c : cases) {
    const std::optional<FramingRefusal> refusal = CheckFraming(c.fields);
    // ASSERT stops the test here on an empty optional, because the lines below dereference it.
    ASSERT_TRUE(refusal.has_value()) << c.label;
    EXPECT_EQ(refusal->status, c.status) << c.label;
    EXPECT_EQ(refusal->message, c.message) << c.label;
    // The wording of the log detail is left open; it must just not be empty.
    EXPECT_FALSE(refusal->detail.empty()) << c.label;
  }
}

TEST(PathOfAbsoluteTargetTest, TakesThePathAndQueryOfAnHttpTarget) {
  struct Case {
    const char* label;
    std::string_view target;
    std::optional<std::string> path;
  };
  // A missing path becomes "/", also in front of a bare query, and a slash inside the query
  // doesn't move the cut. Targets of other forms give nullopt, which is distinct from "/".
  const Case cases[] = {
      {"path and query", "http://127.0.0.1:8080/sort.asp?nextrecord=60", "/sort.asp?nextrecord=60"},
      {"scheme in capitals", "HTTP://board.example/sortinput.asp", "/sortinput.asp"},
      {"https", "https://board.example/sort.asp", "/sort.asp"},
      {"no path", "http://board.example", "/"},
      {"query but no path", "http://board.example?x=1", "/?x=1"},
      {"a slash in the query stays", "http://h/sort.asp?a=/b", "/sort.asp?a=/b"},
      {"origin form is not absolute", "/sort.asp", std::nullopt},
      {"another scheme", "ftp://board.example/sort.asp", std::nullopt},
      {"authority form", "board.example:80", std::nullopt},
      {"asterisk", "*", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathOfAbsoluteTarget(c.target), c.path) << c.label;
  }
}

}  // namespace
}  // namespace vorel::http
