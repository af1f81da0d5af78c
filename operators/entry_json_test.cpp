// An entry as a JSON line, both ways.
#include "operators/entry_json.h"

#include <gtest/gtest.h>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// The values cover what a line must carry unharmed: text beyond ASCII, quotes, a newline, a null.
// ORDER2 is 1 to agree with the one dash in ORDER1.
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

// In these raw strings \" and \n are two characters each, the JSON escapes; Sample holds the real
// quote and newline.
const std::string kSampleLine =
    R"({"ID":7,"NAME":"小明","MAIL":"m@x.tw","TOPIC":"say \"hi\"","MESSAGE":"一<br>\n二",)"
    R"("ORDER1":"999999-0","ORDER2":1,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP",)"
    R"("EXPER":3,"PRO":"SQL","ICQ":null})";

// The whole text is compared, so a changed column order or an added space fails as well.
TEST(EntryJsonTest, WritesTheColumnsInTableOrder) { EXPECT_EQ(EntryToJson(Sample()), kSampleLine); }

TEST(EntryJsonTest, ReadsBackWhatItWrote) {
  const Entry back = std::get<Entry>(LineFromJson(kSampleLine));
  const Entry sample = Sample();
  for (std::size_t i = 0; i < back.size(); ++i) {
    // The text alone would not tell the number 7 from the text "7", so the kind is compared too.
    EXPECT_EQ(back[i].kind(), sample[i].kind()) << kEntryColumns[i].name;
    EXPECT_EQ(back[i].ToText(), sample[i].ToText()) << kEntryColumns[i].name;
  }
}

TEST(EntryJsonTest, SideRowsReadBackWhatTheyWrote) {
  // The ban has an empty REASON beside a null EXPIRES: the two must stay apart both ways.
  const store::SideRow rows[] = {
      {store::SideTable::kHidden, {Value(3), Value("廣告"), Value(1798765432)}},
      {store::SideTable::kBans,
       {Value(2), Value("word"), Value("casino"), Value(""), Value(1798765432), Value::Null()}},
      {store::SideTable::kOrigins, {Value(5), Value("192.0.2.7"), Value(1798765432), Value(3)}},
  };
  const std::string lines[] = {
      R"({"table":"sort_hidden","ID":3,"REASON":"廣告","HIDDEN_AT":1798765432})",
      R"({"table":"sort_ban","ID":2,"KIND":"word","VALUE":"casino","REASON":"",)"
      R"("ADDED":1798765432,"EXPIRES":null})",
      R"({"table":"sort_origin","ID":5,"ADDRESS":"192.0.2.7","POSTED":1798765432,"PARENT":3})",
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(SideRowToJson(rows[i]), lines[i]);
    // Reading starts from the expected text, not from what was just written, so a fault in the
    // writer can't hide one in the reader.
    const store::SideRow back = std::get<store::SideRow>(LineFromJson(lines[i]));
    EXPECT_EQ(back.table, rows[i].table) << lines[i];
    // The loop below indexes both rows by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(back.values.size(), rows[i].values.size()) << lines[i];
    for (std::size_t c = 0; c < back.values.size(); ++c) {
      EXPECT_EQ(back.values[c].kind(), rows[i].values[c].kind()) << lines[i] << " " << c;
      EXPECT_EQ(back.values[c].ToText(), rows[i].values[c].ToText()) << lines[i] << " " << c;
    }
  }
}

TEST(EntryJsonTest, TextThatIsNotUtf8IsNotWritten) {
  Entry entry = Sample();
  // 0xB0 can only continue a UTF-8 character, not begin one, so the library refuses to write it.
  entry[3] = Value(std::string("\xB0\xDD"));  // Big5, not UTF-8
  EXPECT_THROW(EntryToJson(entry), OperatorError);
}

// Changes the first occurrence of `from`, which must be in the sample line: otherwise find gives
// npos and replace throws std::out_of_range.
std::string Replaced(const std::string& from, const std::string& to) {
  std::string line = kSampleLine;
  line.replace(line.find(from), from.size(), to);
  return line;
}

TEST(EntryJsonTest, RefusesWhatTheTableCannotTake) {
  // Each line has one fault, so the message shows which check caught it. Column names are compared
  // exactly: "Order1" is unknown although ORDER1 exists. Of the two oversized numbers, 1e999999
  // already fails in the parser, while 9223372036854775808 parses as unsigned and is refused by
  // its column's rule. The deeply nested line is refused at its first inner bracket, so the other
  // 99999 are never opened.
  struct Case {
    const char* label;
    std::string line;
    // The start of the expected message; what follows, such as the column and the parser's own
    // words after "not JSON", is not compared.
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
      {"a number beyond a double", Replaced(R"("ID":7)", R"("ID":1e999999)"),
       "a number out of range (number overflow parsing '1e999999')"},
      {"ID beyond a whole number", Replaced(R"("ID":7)", R"("ID":9223372036854775808)"),
       "ID is beyond the whole numbers a column holds"},
      {"a value that is an object", Replaced(R"("ICQ":null)", R"("ICQ":{})"),
       "a value is an object or an array; each line is one flat JSON object"},
      {"nested far deeper than any stack",
       Replaced(R"("ICQ":null)", "\"ICQ\":" + std::string(100000, '[') + std::string(100000, ']')),
       "a value is an object or an array; each line is one flat JSON object"},
      {"a side table the board lacks", R"({"table":"sort","ID":1})",
       "\"table\" names no side table of the board"},
      {"a side row lacking a column", R"({"table":"sort_hidden","ID":1,"REASON":"r"})",
       "the column HIDDEN_AT of sort_hidden is missing"},
      {"a side row with a column its table lacks",
       R"({"table":"sort_hidden","ID":1,"REASON":"r","HIDDEN_AT":5,"KIND":"x"})",
       "the table sort_hidden has no column KIND"},
      {"a side row's whole number as text",
       R"({"table":"sort_origin","ID":1,"ADDRESS":"::1","POSTED":"5","PARENT":null})",
       "POSTED must be a whole number"},
  };
  for (const Case& c : cases) {
    // The try is inside the loop, so a line wrongly taken is reported by its label and the
    // remaining cases still run.
    try {
      LineFromJson(c.line);
      ADD_FAILURE() << c.label << ": taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.label << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace vorel::operators
