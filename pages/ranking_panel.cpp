/*
 * Builds ranking lines row by row, comparing each name only with the last one written, so a poster
 * gets a single line only if their rows are adjacent.
 */
#include "pages/ranking_panel.h"

#include <optional>

#include "pages/html_text.h"
#include "store/experience.h"

namespace vorel::pages {

void AppendRankingLine(const store::RankingRow& row, RankingState& state) {
  // A null name returns before previous_name changes, so equal names on both sides of it remain
  // one run.
  if (state.name_count >= kRankingLines || row.name.is_null()) return;
  const std::string name = row.name.ToText();
  // previous_name starts empty, so an empty name ahead of the first line counts as a repeat.
  if (name == state.previous_name) return;
  ++state.name_count;
  // A null count writes nothing where the level and the bar's width stand.
  const std::optional<std::int64_t> exper = row.exper.ToInteger();
  const std::string level = exper ? std::to_string(store::ExperienceLevel(*exper)) : "";
  const std::string width = exper ? std::to_string(*exper) : "";

  std::string& out = state.ranking;
  out += R"(<br><table border=0 width="100%"><tr><td width="50%" align=right>)";
  out += "<img src=level";
  out += level;
  out += R"(.gif width=23 height=29></td><td width="50%">)";
  out += "<font color=#FFFFFF size=2>";
  out += HtmlEscape(name);
  out += "</td></tr><tr>";
  out += R"(<td width="100%" olspan=2>)";
  out += "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  out += "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  out += "<img  border=0 src=rank.gif width=";
  out += width;
  out += " height=10></td></tr></table>";
  state.previous_name = name;
}

}  // namespace vorel::pages
