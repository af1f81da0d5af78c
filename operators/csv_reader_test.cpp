// Reading CSV records as mdb-export writes them.
#include "operators/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorel::operators {
namespace {

// Each record as its fields joined by "|", a quoted field in [brackets],
// with the line it began on.
std::string Records(const std::string& csv) {
  std::istringstream in(csv);
  CsvReader reader(in);
  std::vector<CsvField> fields;
  std::string out;
  while (reader.Next(fields)) {
    // The number is that of the record's first line, so line breaks inside quotes show in the
    // record after it: the case with two of them gives 1, then 4.
    out += std::to_string(reader.line()) + ":";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += '|';
      // Brackets keep an empty quoted field apart from an empty bare one: 1,,"" becomes 1||[].
      out += fields[i].quoted ? "[" + fields[i].text + "]" : fields[i].text;
    }
    out += '\n';
  }
  return out;
}

TEST(CsvReaderTest, ReadsFieldsAsWritten) {
  struct Case {
    const char* label;
    std::string csv;
    std::string records;
  } cases[] = {
      {"bare and quoted", "ID,NAME\n1,\"小明\"\n", "1:ID|NAME\n2:1|[小明]\n"},
      {"comma in quotes", "\"a,b\",c\n", "1:[a,b]|c\n"},
      {"doubled quotes", "\"say \"\"hi\"\"\"\n", "1:[say \"hi\"]\n"},
      {"line breaks in quotes", "1,\"one\ntwo\r\nthree\"\n2,x\n",
       "1:1|[one\ntwo\r\nthree]\n4:2|x\n"},
      {"CR LF line ends", "a,\"b\"\r\nc,d\r\n", "1:a|[b]\n2:c|d\n"},
      {"empty bare and empty quoted", "1,,\"\"\n", "1:1||[]\n"},
      {"empty last field", "1,\n", "1:1|\n"},
      {"no final line end", "1,2", "1:1|2\n"},
      {"empty lines passed over", "1\n\n\r\n2\n", "1:1\n4:2\n"},
      {"nothing", "", ""},
  };
  // The label tells which case failed, since EXPECT_EQ lets the loop go on.
  for (const Case& c : cases) EXPECT_EQ(Records(c.csv), c.records) << c.label;
}

// An unclosed quote is reported at the line it opened on, 1, though the input runs on past two
// line ends; a quote in a bare field at the line being read, here 2.
TEST(CsvReaderTest, RefusesBrokenQuoting) {
  struct Case {
    const char* label;
    std::string csv;
    std::string message;
  } cases[] = {
      {"never closed", "1,\"open\n\n", "the quoted field begun on line 1 is not closed"},
      {"text after the quote", "\"a\"b,c\n", "text after a closing quote on line 1"},
      {"quote in a bare field", "1\n2,a\"b\n", "a quote inside an unquoted field on line 2"},
  };
  for (const Case& c : cases) {
    try {
      Records(c.csv);
      // Reached when Next took the broken text without an error; the remaining cases still run.
      ADD_FAILURE() << c.label << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.message) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorel::operators
