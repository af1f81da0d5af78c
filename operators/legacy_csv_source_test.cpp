// A legacy table's CSV, written as mdb-export writes it, read as entries.
#include "operators/legacy_csv_source.h"

#include <gtest/gtest.h>

#include <sstream>

#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// The names stand in the order Entries prints the values, so a full record below it has thirteen
// fields and twelve commas.
const std::string kHeader =
    "ID,NAME,MAIL,TOPIC,MESSAGE,ORDER1,ORDER2,ORDER3,ADDDATE,LINE,EXPER,PRO,ICQ\n";

// Every entry's values as "kind:text" joined by "|", one line each.
std::string Entries(const std::string& csv) {
  std::istringstream in(csv);
  LegacyCsvSource source(in);
  Entry entry;
  std::string out;
  while (source.Next(entry)) {
    // Printed after Next, so this also pins what line() means for a record: the line it begins on.
    out += std::to_string(source.line()) + ":";
    for (std::size_t i = 0; i < entry.size(); ++i) {
      if (i > 0) out += '|';
      // Nulls are spelled out, which keeps them apart from empty texts, printed as nothing.
      out += (entry[i].is_null() ? "null" : entry[i].ToText());
    }
    out += '\n';
  }
  return out;
}

TEST(LegacyCsvSourceTest, ReadsTheTableAsMdbExportWritesIt) {
  // The first message holds a bare line feed inside its quotes, while the records end in \r\n; the
  // inner one has to stay and the outer ones must not reach ICQ.
  const std::string csv =
      kHeader +
      "1,\"小明\",\"m@x.tw\",\"請問, ASP\",\"第一行<br>\n\"\"引號\"\"\",\"999999\",0,1,"
      "\"01/02/04 03:04:05\",\"ASP\",2,\"SQL\",123456\r\n"
      "2,\"小明\",\"m@x.tw\",\"Re: 請問\",\"好\",\"999999-0\",1,0,\"2004-01-03 10:00:00\","
      "\"ASP\",2,\"SQL\",\r\n"
      "3,,\"\",\"\",\"\",\"999998\",0,0,,\"\",1,\"\",\r\n";
  EXPECT_EQ(Entries(csv),
            "2:1|小明|m@x.tw|請問, ASP|第一行<br>\n\"引號\"|999999|0|1|2004-01-02 03:04:05|ASP|2|"
            "SQL|123456\n"
            "4:2|小明|m@x.tw|Re: 請問|好|999999-0|1|0|2004-01-03 10:00:00|ASP|2|SQL|null\n"
            "5:3|||||999998|0|0|null||1||null\n");
}

TEST(LegacyCsvSourceTest, ColumnsComeByNameInAnyCaseAndOrder) {
  // ICQ is first in the record and last in the result; the x under Extra must not show up
  // anywhere.
  const std::string csv =
      "icq,Extra,pro,exper,line,adddate,order3,order2,order1,message,topic,mail,name,id\n"
      "5,x,\"SQL\",1,\"ASP\",\"01/02/04 03:04:05\",0,0,\"999999\",\"m\",\"t\",\"a@x\",\"a\",9\n";
  EXPECT_EQ(Entries(csv), "2:9|a|a@x|t|m|999999|0|0|2004-01-02 03:04:05|ASP|1|SQL|5\n");
}

TEST(LegacyCsvSourceTest, RefusesABadLineByItsNumber) {
  const std::string good =
      "1,\"a\",\"a@x\",\"t\",\"m\",\"999999\",0,0,\"01/02/04 03:04:05\",\"ASP\",1,\"SQL\",\n";
  struct Case {
    const char* label;
    std::string csv;
    std::string message;
  } cases[] = {
      {"header lacks a column", "ID,NAME\n1,\"a\"\n", "line 1: the header line has no column MAIL"},
      {"empty file", "", "line 1: the file is empty; it needs a header line"},
      {"too few fields", kHeader + good + "2,\"a\"\n",
       "line 3: the record has 2 fields, the header 13"},
      {"bad date", kHeader + "2,\"a\",\"a@x\",\"t\",\"m\",\"999998\",0,0,\"2/3/04\",\"\",1,\"\",\n",
       "line 2: ADDDATE is not a date as MM/DD/YY HH:MM:SS or YYYY-MM-DD HH:MM:SS: 2/3/04"},
      {"ICQ not a number",
       kHeader + good + "2,\"a\",\"a@x\",\"t\",\"m\",\"999998\",0,0,,\"\",1,\"\",12a\n",
       "line 3: ICQ is not a whole number: 12a"},
      {"no ID", kHeader + ",\"a\",\"a@x\",\"t\",\"m\",\"999998\",0,0,,\"\",1,\"\",\n",
       "line 2: ID is empty"},
      {"not UTF-8", kHeader + "2,\"\xB0\xDD\",\"a@x\",\"t\",\"m\",\"999998\",0,0,,\"\",1,\"\",\n",
       "line 2: NAME is not UTF-8 text; convert the file first, as with iconv -f BIG5 -t UTF-8 "
       "(mdb-export writes UTF-8)"},
      {"unclosed quote", kHeader + good + "2,\"a\n",
       "line 3: the quoted field begun on line 3 is not closed"},
  };
  for (const Case& c : cases) {
    // Only ImportError is caught: another exception ends the whole test, and the cases after it
    // don't run.
    try {
      Entries(c.csv);
      ADD_FAILURE() << c.label << ": taken";
    } catch (const ImportError& e) {
      EXPECT_EQ(e.what(), c.message) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorel::operators
