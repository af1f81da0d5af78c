/*
 * Writes the search page in two steps: the head and box from the typed text alone, then the body
 * from the finished search. The body runs from the count line through one card for each hit to the
 * page links and the footer. The query's words are parted by field, so a word is marked only in
 * the cells it was meant for.
 */
#include "pages/search_page.h"

#include "pages/board_head.h"
#include "pages/board_layout.h"
#include "pages/html_text.h"
#include "pages/paging.h"
#include "pages/search_box.h"
#include "pages/search_marks.h"
#include "pages/thread_page.h"

namespace vorel::pages {
namespace {

// The folded words of the query that look in `field`.
std::vector<std::string> WordsOf(const SearchQuery& query, SearchField field) {
  std::vector<std::string> words;
  for (const SearchWord& word : query.words) {
    if (word.field == field) words.push_back(word.folded);
  }
  return words;
}

std::string CountLine(const SearchPageInput& input) {
  std::string line = "<p><font face=Arial color=ffffff size=2>";
  // `more` is asked first, because `count` then holds only the hits counted so far, not the total.
  if (input.more) {
    const std::string most = WithThousands(input.count);
    line += "找到超過" + most + "筆留言: more than " + most + " entries found.";
  } else if (input.count == 0) {
    line += "沒有找到留言: no entries found.";
  } else {
    const std::string count = WithThousands(input.count);
    line += "找到" + count + "筆留言: " + count + (input.count == 1 ? " entry" : " entries") +
            " found.";
  }
  line += "</font></p>";
  return line;
}

void AppendHitCard(const store::MessageRow& row, const std::vector<std::string>& text_words,
                   const std::vector<std::string>& name_words,
                   const std::vector<std::string>& line_words, std::string& out) {
  const std::int64_t id = row.id.ToInteger().value_or(0);
  out +=
      R"(<table border=0 cellpadding=2 width=600 cellspacing=0 style="border: 1 solid #000000">)"
      R"(<tr><td bgcolor=#CAE2FF><font size=2>主題：)";
  out += MarkedText(row.topic.ToText(), text_words);
  out += "</font></td><td bgcolor=#CAE2FF align=right><font color=#000000 size=1 face=Arial>";
  out += HtmlEscape(row.adddate.ToText());
  out += "</font></td></tr><tr><td bgcolor=#CAE2FF><font size=2>作者：";
  out += MarkedText(row.name.ToText(), name_words);
  out += "</font></td><td bgcolor=#CAE2FF align=right><font size=2>病例類別：";
  out += MarkedText(row.line.ToText(), line_words);
  out +=
      "</font></td></tr><tr><td colspan=2 bgcolor=#FFFAE6><font color=#000000 size=2 "
      "face=Arial>";
  // The message is stored markup and goes in unescaped, while the columns above are plain text
  // that MarkedText escapes; the two functions can't be swapped.
  out += MarkedMarkup(row.message.ToText(), text_words);
  out += "</font></td></tr><tr><td colspan=2 bgcolor=#FFFAE6 align=right><a href=\"";
  out += ThreadPlaceAddress(id);
  out += "\"><font color=#0000ff size=2>看整個討論串: see the whole thread</font></a>";
  out += "</td></tr></table><p></p>";
}

std::string PageAddress(std::string_view typed, std::int64_t nextrecord) {
  // Encoding keeps an `&` or `#` in the typed words from ending the `q` value. The fixed `&` is
  // written as a reference because the address stands in an attribute.
  return "sortsearch.asp?q=" + UrlEncode(typed) + "&amp;nextrecord=" + std::to_string(nextrecord);
}

std::string PageLinks(const SearchPageInput& input) {
  const bool has_back = input.nextrecord > kEntriesPerPage;
  // At cursor 30, 31 hits give a next link and 30 give none. With `more` set the link is given at
  // any cursor, since the total isn't known.
  const bool has_next = input.more || input.count > input.nextrecord;
  if (!has_back && !has_next) return {};
  std::string links = "<p><center>";
  if (has_back) {
    links += "<a href=\"" + PageAddress(input.typed, BackTarget(input.nextrecord)) + "\">";
    links += "<font color=#c1FFFF size=2>上一頁: previous page</font></a>";
  }
  if (has_back && has_next) links += "&nbsp;&nbsp;&nbsp;&nbsp;";
  if (has_next) {
    links += "<a href=\"" + PageAddress(input.typed, NextTarget(input.nextrecord)) + "\">";
    links += "<font color=#c1FFFF size=2>下一頁: next page</font></a>";
  }
  links += "</center></p>";
  return links;
}

}  // namespace

std::string WithThousands(std::int64_t number) {
  const std::string digits = std::to_string(number);
  std::string out;
  const std::size_t sign = number < 0 ? 1 : 0;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma goes before a digit when the digits left are a multiple of three: 1234567 gets them
    // before 2 and 5. The test against `sign` keeps one from the front of 123 or -123.
    if (at > sign && (digits.size() - at) % 3 == 0) out += ',';
    out += digits[at];
  }
  return out;
}

std::string SearchPageHead(std::string_view typed) {
  std::string head = BoardHead(PopupScript(kFirstPage),
                               {.after_title = kSearchHeadLink, .after_banner = {}});
  head += SearchForm(typed);
  return head;
}

std::string SearchPageBody(const SearchPageInput& input) {
  std::string body;
  // Without words only the link back and the footer are written, whatever else the input holds.
  if (!input.query.words.empty()) {
    body += CountLine(input);
    const std::vector<std::string> text_words = WordsOf(input.query, SearchField::kText);
    const std::vector<std::string> name_words = WordsOf(input.query, SearchField::kName);
    const std::vector<std::string> line_words = WordsOf(input.query, SearchField::kLine);
    // The cursor skips nothing here, so `hits` must already be this page's share.
    for (const store::MessageRow& row : input.hits) {
      AppendHitCard(row, text_words, name_words, line_words, body);
    }
    body += PageLinks(input);
  }
  body += "<p><a href=sort.asp?nextrecord=30><font color=#c1FFFF size=2>回到留言版: back to the "
          "board</font></a></p>";
  body += CreditFooter();
  return body;
}

}  // namespace vorel::pages
