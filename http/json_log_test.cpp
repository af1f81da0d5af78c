/*
 * Compares complete JSON lines with the expected text, which fixes field order, commas and both
 * layers of escaping. The access cases each start from one sample record and change a few fields;
 * the report test uses a single message.
 */
#include "http/json_log.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

constexpr char kTime[] = "2000-10-10T13:55:36.000042-07:00";

// The version is not set here, so the HTTP/1.1 in the expected lines rests on the value a new
// AccessRecord has.
AccessRecord Record() {
  AccessRecord r;
  r.client_address = "192.0.2.7";
  r.method = "GET";
  r.target = "/sort.asp?nextrecord=60";
  r.status = 200;
  r.body_bytes = 128352;
  r.referer = "http://board.example/sort.asp";
  r.user_agent = "Mozilla/5.0";
  r.microseconds = 1042;
  return r;
}

TEST(JsonLogTest, AnAccessLineIsOneObjectWithOutsideTextMadeSafe) {
  const struct {
    const char* label;
    AccessRecord record;
    std::string fields;  // after the time, before the kind
  } cases[] = {
      {"a page", Record(),
       R"("client":"192.0.2.7","method":"GET","target":"/sort.asp?nextrecord=60",)"
       R"("version":"HTTP/1.1","status":200,"bytes":128352,"duration_us":1042,)"},
      {"no request line read",
       [] {
         AccessRecord r = Record();
         // With the method empty, the version field must be absent, not present and empty.
         r.client_address = r.method = r.target = {};
         r.status = 413;
         return r;
       }(),
       R"("client":"","method":"","target":"","status":413,"bytes":128352,"duration_us":1042,)"},
      {"quotes, backslashes, controls and broken bytes",
       [] {
         AccessRecord r = Record();
         // The backslash first becomes \x5C and is then doubled to \\x5C; the quote passes the log
         // step and gets one backslash from the JSON step; 0xFF begins no UTF-8 character and ends
         // as \\xFF.
         r.target = "/a\"b\\c\n\x01\xff";
         return r;
       }(),
       R"("client":"192.0.2.7","method":"GET","target":"/a\"b\\x5Cc\\x0A\\x01\\xFF",)"
       R"("version":"HTTP/1.1","status":200,"bytes":128352,"duration_us":1042,)"},
  };
  for (const auto& c : cases) {
    std::string line;
    AppendJsonAccessLine(c.record, kTime, "board", line);
    EXPECT_EQ(line, std::string(R"({"time":")") + kTime + "\"," + c.fields +
                        R"("kind":"board","referer":"http://board.example/sort.asp",)"
                        R"("agent":"Mozilla/5.0"})")
        << c.label;
  }
}

TEST(JsonLogTest, AReportIsOneObjectAndAChineseMessageStaysReadable) {
  std::string line;
  AppendJsonReportLine(Severity::kError, kTime, "GET /sort.asp: 資料庫 \"x\"\n", line);
  // In a raw string \\x0A is two real backslashes: the log escape wrote one and the JSON quoting
  // doubled it.
  EXPECT_EQ(line, std::string(R"({"time":")") + kTime +
                      R"(","severity":"error","message":"GET /sort.asp: 資料庫 \"x\"\\x0A"})");
}

}  // namespace
}  // namespace vorel::http
