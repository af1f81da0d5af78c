/*
 * Joins the search page's form from fixed markup around the visitor's text.
 */
#include "pages/search_box.h"

#include "pages/html_text.h"

namespace vorel::pages {

std::string SearchForm(std::string_view typed) {
  std::string form =
      "<form method=get action=sortsearch.asp><font color=#c1FFFF size=2>搜尋留言: search the "
      "board</font> <input type=search name=q size=40 maxlength=200 value=";
  // The literal before this ends in a bare `value=`, so the quotes have to come from
  // QuotedAttribute.
  form += QuotedAttribute(typed);
  form +=
      R"( autofocus><input type=submit value="搜尋 Search"><br><font color=#c1FFFF size=1>)"
      R"(每個詞都要找到；"…" 找整句；name: 找作者，line: 找病例類別: every word must be found; )"
      R"("…" finds a phrase; name: looks in the author, line: in the category.</font></form>)";
  return form;
}

}  // namespace vorel::pages
