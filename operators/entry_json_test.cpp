// An entry as a JSON line, both ways.
#include "operators/entry_json.h"

#include <gtest/gtest.h>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// Holds quotes and a newline to escape, text outside ASCII and a null, so that the expected line
// shows how each is written.
Entry Sample() {
  return {Value(7),
          Value("小明"),
          Value("m@x.tw"),
          Value("say \"hi\""),
          Value("一<br>\n二"),
          Value("999999-0"),
          Value(1),
          Value(0),
          Value("2004-01-02 03:04:05"),
          Value("ASP"),
          Value(3),
          Value("SQL"),
          Value::Null()};
}

// A literal rather than EntryToJson's output, so that a change of format fails the test. In these
// raw strings \n and \" are JSON's two-character escapes, while the Chinese text stands as plain
// UTF-8.
const std::string kSampleLine =
    R"({"ID":7,"NAME":"小明","MAIL":"m@x.tw","TOPIC":"say \"hi\"","MESSAGE":"一<br>\n二",)"
    R"("ORDER1":"999999-0","ORDER2":1,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP",)"
    R"("EXPER":3,"PRO":"SQL","ICQ":null})";

TEST(EntryJsonTest, WritesTheColumnsInTableOrder) { EXPECT_EQ(EntryToJson(Sample()), kSampleLine); }

TEST(EntryJsonTest, ReadsBackWhatItWrote) {
  const Entry back = EntryFromJson(kSampleLine);
  const Entry sample = Sample();
  // Kinds are compared as well as texts, since the number 7 and the text "7" would show the same
  // text.
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].kind(), sample[i].kind()) << kEntryColumns[i].name;
    EXPECT_EQ(back[i].ToText(), sample[i].ToText()) << kEntryColumns[i].name;
  }
}

TEST(EntryJsonTest, TextThatIsNotUtf8IsNotWritten) {
  Entry entry = Sample();
  entry[3] = Value(std::string("\xB0\xDD"));  // Big5, not UTF-8
  EXPECT_THROW(EntryToJson(entry), OperatorError);
}

// The sample line with the first `from` in it changed to `to`. `from` must occur there: otherwise
// find gives npos and replace throws std::out_of_range.
std::string Replaced(const std::string& from, const std::string& to) {
  std::string line = kSampleLine;
  line.replace(line.find(from), from.size(), to);
  return line;
}

// The cases made with Replaced break one thing in a line that is otherwise good, so that the
// message has one cause.
TEST(EntryJsonTest, RefusesWhatTheTableCannotTake) {
  struct Case {
    const char* label;
    std::string line;
    std::string message;
  } cases[] = {
      {"not JSON", "{\"ID\":", "not JSON"},
      {"not an object", "[1,2]", "not a JSON object"},
      {"missing column", Replaced(R"("PRO":"SQL",)", ""), "the column PRO is missing"},
      {"unknown column", Replaced(R"("ICQ":null)", R"("ICQ":null,"Order1":"x")"),
       "the table has no column Order1"},
      {"ID as text", Replaced(R"("ID":7)", R"("ID":"7")"), "ID must be a whole number"},
      {"ID null", Replaced(R"("ID":7)", R"("ID":null)"), "ID must not be null"},
      {"ORDER1 a number", Replaced(R"("ORDER1":"999999-0")", R"("ORDER1":999999)"),
       "ORDER1 must be text"},
      {"EXPER a fraction", Replaced(R"("EXPER":3)", R"("EXPER":3.5)"),
       "EXPER must be a whole number or null"},
      {"NAME a number", Replaced(R"("NAME":"小明")", R"("NAME":5)"), "NAME must be text or null"},
  };
  for (const Case& c : cases) {
    try {
      EntryFromJson(c.line);
      // Reached when the line was accepted; the failure is noted and the other cases still run.
      ADD_FAILURE() << c.label << ": taken";
    } catch (const std::invalid_argument& e) {
      // rfind from position 0 can match at the start alone, so this compares a beginning: what the
      // parser adds after "not JSON" is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.label << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace vorel::operators
