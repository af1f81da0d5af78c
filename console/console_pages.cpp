/*
 * Builds the pages by joining strings. The helpers at the top make small pieces (two-language
 * labels, inputs, the token field); each page function but the login puts them together into a
 * body and hands it to Frame, which adds the head, menu, logout form and message. Text that comes
 * from callers or the store is escaped with Html where it is inserted, since neither Both nor
 * Frame escapes what it takes as labels or body. Nothing is kept between calls: the session's
 * details come in through PageFrame, and the string returned is the whole page.
 */
#include "console/console_pages.h"

#include "base/clock.h"
#include "base/markup_escape.h"
#include "base/value.h"
#include "http/percent_coding.h"

namespace vorel::console {
namespace {

// Counted on the message as stored, before escaping makes it longer.
constexpr std::size_t kExcerptCharacters = 80;

// Serves element text and quoted attribute values alike, so the result must be fit for both. Apply
// it once per value: a second pass would escape the ampersands the first one wrote.
std::string Html(std::string_view text) { return EscapeMarkup(text, Markup::kHtml); }

// "隱藏 <span class="en" lang="en">Hide</span>"
std::string Both(std::string_view chinese, std::string_view english) {
  // Both parts go in as markup, unescaped. A caller that mixes outside text into a label has to
  // pass that part through Html first, as PurgeConfirmPage does with the address.
  return std::string(chinese) + " <span class=\"en\" lang=\"en\">" + std::string(english) +
         "</span>";
}

// Goes through Value so that the time is written the way Value writes its dates, in local time.
std::string TimeText(std::int64_t unix_seconds) {
  return Value(clock::LocalTimeOf(unix_seconds)).ToText();
}

// Leaves the body element open, so the caller must close it; Frame and LoginPage both do. The
// title is not escaped, so it has to be fixed text.
std::string Head(std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"zh-Hant\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta name=\"robots\" content=\"noindex\">"
         "<title>" +
         std::string(title) +
         " - 版主管理台 Moderators' console</title>"
         "<link rel=\"stylesheet\" href=\"/console.css\"></head>\n<body>\n";
}

// Belongs in every form that posts from within a session. The filter form goes without it, as it
// is a GET that would put the token into the address bar.
std::string TokenField(std::string_view token) {
  return "<input type=\"hidden\" name=\"token\" value=\"" + Html(token) + "\">";
}

struct NavItem {
  std::string_view path, chinese, english;
};
// The order here is the order of the menu. Each path is both the link and what Frame compares with
// the page's own path.
constexpr NavItem kNav[] = {{"/posts", "最新留言", "Newest entries"},
                            {"/bans", "封鎖", "Bans"},
                            {"/log", "管理紀錄", "Moderation log"},
                            {"/check", "資料檢查", "Check"},
                            {"/status", "狀態", "Status"}};

// The title and body must be finished HTML, while the moderator's name and the message are plain
// text and are escaped here. The views in the frame need to live only until the call returns, as
// everything is copied into the result.
std::string Frame(const PageFrame& frame, std::string_view title, const std::string& body) {
  std::string html = Head(title);
  html += "<header><h1>" + Both("版主管理台", "Moderators' console") + "</h1><nav>";
  for (const NavItem& item : kNav) {
    // The match is exact, so `here` must be the bare path: "/posts" marks its entry, but
    // "/posts?name=lee" would mark none.
    html += "<a href=\"" + std::string(item.path) + "\"" +
            (item.path == frame.here ? " class=\"here\"" : "") + ">" +
            Both(item.chinese, item.english) + "</a>";
  }
  html += "<span>" + Html(frame.moderator) + "</span>";
  // Logging out changes the session, so it is a form with the token and not a link like its
  // neighbours.
  html += "<form class=\"inline\" method=\"post\" action=\"/logout\">" +
          TokenField(frame.form_token) + "<button type=\"submit\">" + Both("登出", "Log out") +
          "</button></form></nav></header>\n<main>\n";
  if (!frame.message.empty()) html += "<p class=\"message\">" + Html(frame.message) + "</p>\n";
  html += body;
  html += "</main>\n</body></html>\n";
  return html;
}

// Only the value is escaped. The name, labels and `extra` are written as they stand, and `extra`
// follows the closing quote directly, so it must start with a space, as " required" does.
std::string TextInput(std::string_view name, std::string_view value, std::string_view label_zh,
                      std::string_view label_en, std::string_view extra = {}) {
  return "<label>" + Both(label_zh, label_en) + "<br><input type=\"text\" name=\"" +
         std::string(name) + "\" value=\"" + Html(value) + "\"" + std::string(extra) + "></label>";
}

// One form for both directions: the entry's present state picks the address it posts to, the label
// and the warning colour. An entry with hidden = false gets "/hide" and the danger class; a hidden
// one gets "/unhide" and a plain button. `back` travels along as a field so that the handler knows
// which list the moderator came from.
std::string HideForm(const PageFrame& frame, const store::PostSummary& post,
                     std::string_view back) {
  const bool hide = !post.hidden;
  return std::string("<form method=\"post\" action=\"") + (hide ? "/hide" : "/unhide") + "\">" +
         TokenField(frame.form_token) + "<input type=\"hidden\" name=\"id\" value=\"" +
         std::to_string(post.id) + "\"><input type=\"hidden\" name=\"back\" value=\"" + Html(back) +
         "\"><input type=\"text\" name=\"reason\" placeholder=\"原因 reason\" " +
         "aria-label=\"原因 reason\"> <button type=\"submit\"" +
         (hide ? " class=\"danger\">" + Both("隱藏", "Hide") : ">" + Both("取消隱藏", "Unhide")) +
         "</button></form>";
}

}  // namespace

// The path must have no query of its own, and the names are written unencoded, so they have to be
// plain words. The result is an address, not HTML: pass it through Html before it goes into an
// attribute.
std::string WithQuery(std::string_view path,
                      const std::vector<std::pair<std::string_view, std::string_view>>& values) {
  std::string out(path);
  char separator = '?';
  for (const auto& [name, value] : values) {
    // An empty value is left out and the separator stays as it was, so the first value written
    // gets the '?'. With address empty, name "lee" and before "41", "/posts" becomes
    // "/posts?name=lee&before=41".
    if (value.empty()) continue;
    out += separator;
    out += name;
    out += '=';
    http::AppendPercentEncoded(value, out);
    separator = '&';
  }
  return out;
}

// Made without Frame, because before a login there is no moderator, no token and no menu to show.
// The name typed earlier is put back into its field; the password is never sent back.
std::string LoginPage(std::string_view message, std::string_view name) {
  std::string html = Head("登入 Log in");
  html += "<header><h1>" + Both("版主管理台", "Moderators' console") + "</h1></header>\n<main>\n";
  if (!message.empty()) html += "<p class=\"message\">" + Html(message) + "</p>\n";
  html += "<h2>" + Both("登入", "Log in") +
          "</h2>\n<form method=\"post\" action=\"/login\"><fieldset>"
          "<label>" +
          Both("名稱", "Name") + "<br><input type=\"text\" name=\"name\" value=\"" + Html(name) +
          "\" autocomplete=\"username\" required></label>"
          "<label>" +
          Both("密碼", "Password") +
          "<br><input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
          "required></label><br><button type=\"submit\">" +
          Both("登入", "Log in") + "</button></fieldset></form>\n</main>\n</body></html>\n";
  return html;
}

// The posts are shown in the order given and must come newest first, as the link to older entries
// is built from the last one. An empty list ends the page early, after the two forms, so the
// filters can still be changed.
std::string PostsPage(const PageFrame& frame, const PostsQuery& query,
                      const std::vector<store::PostSummary>& posts, std::int64_t page_size,
                      std::string_view back) {
  std::string body = "<h2>" + Both("最新留言", "Newest entries") + "</h2>\n";
  // A GET form, so the filters end up in the page's address. It has no `before` field: a changed
  // filter starts again from the newest entry.
  body += "<form method=\"get\" action=\"/posts\"><fieldset><legend>" + Both("篩選", "Filter") +
          "</legend>" + TextInput("address", query.address, "位址", "Address") +
          TextInput("name", query.name, "名稱", "Name") +
          TextInput("words", query.words, "字詞", "Words") +
          TextInput("since", query.since, "期間 (如 12h、7d)", "Since (e.g. 12h, 7d)") +
          "<br><button type=\"submit\">" + Both("篩選", "Filter") +
          "</button> <a href=\"/posts\">" + Both("全部", "All") + "</a></fieldset></form>\n";
  // Filled in from the filters, but only from the address and the span. With the name "lee" also
  // filtered, the purge is still asked for all of the address's entries in that span. The form
  // sends no `confirm` field, which is what sets it apart from the one on the confirmation page.
  body += "<form method=\"post\" action=\"/purge\"><fieldset><legend>" +
          Both("清除一個位址的留言", "Purge an address's entries") + "</legend>" +
          TokenField(frame.form_token) +
          TextInput("address", query.address, "位址", "Address", " required") +
          TextInput("since", query.since, "期間 (空白：全部)", "Since (blank: all kept)") +
          TextInput("reason", "", "原因", "Reason") +
          "<br><button type=\"submit\" class=\"danger\">" + Both("清除…", "Purge…") +
          "</button></fieldset></form>\n";
  if (posts.empty()) {
    body += "<p>" + Both("沒有留言。", "No entries.") + "</p>\n";
    return Frame(frame, "最新留言 Newest entries", body);
  }
  body += "<table><thead><tr><th>" + Both("編號", "ID") + "</th><th>" + Both("時間", "Time") +
          "</th><th>" + Both("名稱", "Name") + "</th><th>" + Both("位址", "Address") + "</th><th>" +
          Both("主題與留言", "Topic and message") + "</th><th>" + Both("處理", "Action") +
          "</th></tr></thead>\n<tbody>\n";
  for (const store::PostSummary& post : posts) {
    // An entry without a parsed time shows its `added` text in the time column instead.
    body += std::string("<tr") + (post.hidden ? " class=\"hidden\"" : "") + "><td>" +
            std::to_string(post.id) + "<br><a href=\"/place?id=" + std::to_string(post.id) + "\">" +
            Both("在板上", "On the board") + "</a></td><td>" +
            Html(post.posted ? TimeText(*post.posted) : post.added) + "</td><td>" +
            Html(post.name) + "<br><span class=\"en\">" + Html(post.mail) + "</span></td><td>";
    if (post.address.empty()) {
      body += "-";
    } else {
      // Two encodings in this order: WithQuery makes the value fit for an address, then Html makes
      // the whole address fit for the attribute.
      body += "<a href=\"" + Html(WithQuery("/posts", {{"address", post.address}})) + "\">" +
              Html(post.address) + "</a>";
    }
    // The excerpt is taken first and escaped after, so the cut can't fall inside an escaped
    // character.
    body += "</td><td class=\"excerpt\"><b>" + Html(post.topic) + "</b><br>" +
            Html(store::MessageExcerpt(post.message, kExcerptCharacters)) +
            (post.hidden ? "<br>[" + Both("已隱藏", "hidden") + "]" : "") + "</td><td>" +
            HideForm(frame, post, back) + "</td></tr>\n";
  }
  body += "</tbody></table>\n";
  // A full page is the only hint that more may follow. With a page size of 50, 50 posts give the
  // link and 49 do not; a list that ends exactly on a full page gets it too. The list is not empty
  // at this point, so back() is valid.
  if (static_cast<std::int64_t>(posts.size()) == page_size) {
    const std::string before = std::to_string(posts.back().id);
    // Repeats the filters so that the next page shows the same selection, with the last id shown
    // as its bound.
    body += "<p><a href=\"" +
            Html(WithQuery("/posts", {{"address", query.address},
                                      {"name", query.name},
                                      {"words", query.words},
                                      {"since", query.since},
                                      {"before", before}})) +
            "\">" + Both("較舊的留言", "Older entries") + " →</a></p>\n";
  }
  return Frame(frame, "最新留言 Newest entries", body);
}

// The second step of a purge: shows the number the caller counted and posts the same request
// again, this time with `confirm`.
std::string PurgeConfirmPage(const PageFrame& frame, std::string_view address,
                             std::string_view since, std::string_view reason, std::int64_t count) {
  std::string body =
      "<h2>" + Both("確認清除", "Confirm the purge") + "</h2>\n<p>" +
      Both("將隱藏 " + std::to_string(count) + " 則來自 " + Html(address) + " 的留言",
           "This hides " + std::to_string(count) + (count == 1 ? " entry" : " entries") +
               " posted from " + Html(address)) +
      (since.empty() ? "" : " (" + Html(since) + ")") + "</p>\n";
  // The address, span and reason are carried on in hidden fields, as nothing here remembers them
  // between the two requests. `confirm` holds the count the moderator saw, say "12", and not just
  // a yes, so the handler can tell what was agreed to.
  body += "<form method=\"post\" action=\"/purge\">" + TokenField(frame.form_token) +
          "<input type=\"hidden\" name=\"address\" value=\"" + Html(address) +
          "\"><input type=\"hidden\" name=\"since\" value=\"" + Html(since) +
          "\"><input type=\"hidden\" name=\"reason\" value=\"" + Html(reason) +
          "\"><input type=\"hidden\" name=\"confirm\" value=\"" + std::to_string(count) +
          "\"><button type=\"submit\" class=\"danger\">" +
          Both("清除 " + std::to_string(count) + " 則", "Purge " + std::to_string(count)) +
          "</button> <a href=\"/posts\">" + Both("取消", "Cancel") + "</a></form>\n";
  return Frame(frame, "確認清除 Confirm the purge", body);
}

// `now` is in Unix seconds, like the bans' own times; it is a parameter so that one moment decides
// for the whole table.
std::string BansPage(const PageFrame& frame, const std::vector<store::Ban>& bans,
                     std::int64_t now) {
  std::string body = "<h2>" + Both("封鎖", "Bans") + "</h2>\n";
  body += "<form method=\"post\" action=\"/ban-add\"><fieldset><legend>" +
          Both("新增封鎖", "Add a ban") + "</legend>" + TokenField(frame.form_token) + "<label>" +
          Both("種類", "Kind") +
          "<br><select name=\"kind\">"
          "<option value=\"address\">位址 address / CIDR</option>"
          "<option value=\"name\">名稱 name</option>"
          "<option value=\"mail\">信箱 mail / @domain</option>"
          "<option value=\"word\">字詞 word</option></select></label>" +
          TextInput("value", "", "值", "Value", " required") +
          TextInput("days", "", "天數 (空白：直到移除)", "Days (blank: until removed)",
                    " inputmode=\"numeric\"") +
          TextInput("reason", "", "原因", "Reason") + "<br><button type=\"submit\">" +
          Both("新增", "Add") + "</button></fieldset></form>\n";
  if (bans.empty())
    return Frame(frame, "封鎖 Bans", body + "<p>" + Both("沒有封鎖。", "No bans.") + "</p>\n");
  body += "<table><thead><tr><th>" + Both("編號", "ID") + "</th><th>" + Both("封鎖", "Ban") +
          "</th><th>" + Both("新增於", "Added") + "</th><th>" + Both("期限", "Until") +
          "</th><th>" + Both("原因", "Reason") + "</th><th>" + Both("處理", "Action") +
          "</th></tr></thead>\n<tbody>\n";
  for (const store::Ban& ban : bans) {
    // A ban with no end never counts as expired. The end itself is already outside the ban: one
    // that expires at 1000 is shown as expired when now is 1000, and as running when it is 999.
    const bool expired = ban.expires && *ban.expires <= now;
    // Expired bans stay in the list, greyed by the same class as hidden entries, and keep their
    // remove button.
    body += std::string("<tr") + (expired ? " class=\"hidden\"" : "") + "><td>" +
            std::to_string(ban.id) + "</td><td>" + std::string(store::BanKindName(ban.kind)) + " " +
            Html(ban.value) + "</td><td>" + Html(TimeText(ban.added)) + "</td><td>" +
            (ban.expires ? Html(TimeText(*ban.expires)) +
                               (expired ? " [" + Both("已過期", "expired") + "]" : "")
                         : Both("直到移除", "until removed")) +
            "</td><td>" + Html(ban.reason) +
            "</td><td><form method=\"post\" action=\"/ban-remove\">" +
            TokenField(frame.form_token) + "<input type=\"hidden\" name=\"id\" value=\"" +
            std::to_string(ban.id) + "\"><button type=\"submit\">" + Both("移除", "Remove") +
            "</button></form></td></tr>\n";
  }
  body += "</tbody></table>\n";
  return Frame(frame, "封鎖 Bans", body);
}

// Rows follow the order of `records`; nothing is sorted here.
std::string LogPage(const PageFrame& frame, const std::vector<store::ModerationRecord>& records) {
  std::string body = "<h2>" + Both("管理紀錄", "Moderation log") + "</h2>\n";
  if (records.empty()) {
    return Frame(frame, "管理紀錄 Moderation log",
                 body + "<p>" + Both("尚無紀錄。", "Nothing logged yet.") + "</p>\n");
  }
  body += "<table><thead><tr><th>" + Both("時間", "Time") + "</th><th>" + Both("誰", "Who") +
          "</th><th>" + Both("動作", "Action") + "</th><th>" + Both("對象", "Target") +
          "</th><th>" + Both("原因", "Reason") + "</th></tr></thead>\n<tbody>\n";
  for (const store::ModerationRecord& record : records) {
    body += "<tr><td>" + Html(TimeText(record.at)) + "</td><td>" + Html(record.who) + "</td><td>" +
            Html(record.action) + "</td><td class=\"excerpt\">" + Html(record.target) +
            "</td><td>" + Html(record.reason) + "</td></tr>\n";
  }
  body += "</tbody></table>\n";
  return Frame(frame, "管理紀錄 Moderation log", body);
}

// The check's text goes into a pre element, which keeps its line breaks.
std::string CheckPage(const PageFrame& frame, std::string_view check_text) {
  return Frame(frame, "資料檢查 Check",
               "<h2>" + Both("資料檢查 (vorel check)", "Check of the board's database") +
                   "</h2>\n<pre>" + Html(check_text) + "</pre>\n");
}

std::string StatusPage(const PageFrame& frame, const StatusFigures& figures) {
  std::string body = "<h2>" + Both("狀態", "Status") + "</h2>\n<table><tbody>\n";
  // Shifting by 10 divides by 1024 and rounds down, so 1535 bytes show as 1 KiB and anything under
  // 1024 as 0. The number in brackets is the count of entries.
  body += "<tr><th>" + Both("保留的記憶體", "Kept memory") + "</th><td>" +
          std::to_string(figures.kept_bytes >> 10) + " KiB / " +
          std::to_string(figures.kept_budget >> 10) + " KiB (" +
          std::to_string(figures.kept_entries) + ")</td></tr>\n";
  // Without this row an empty list would leave no trace of the last hour, which could be read as
  // no saves at all. The loop below then adds nothing.
  if (figures.last_hour.empty()) {
    body += "<tr><th>" + Both("最近一小時", "Last hour") + "</th><td>" +
            Both("此伺服器未計數。", "Not counted by this server.") + "</td></tr>\n";
  }
  for (const auto& [kind, count] : figures.last_hour) {
    body += "<tr><th>" + Both("最近一小時", "Last hour") + ": " + Html(kind) + "</th><td>" +
            std::to_string(count) + "</td></tr>\n";
  }
  body += "</tbody></table>\n";
  return Frame(frame, "狀態 Status", body);
}

// Works on a copy of the frame, as the caller's is const. The given message replaces the one the
// frame had, and Frame escapes it and shows it above the link.
std::string MessagePage(const PageFrame& frame, std::string_view message) {
  PageFrame shown = frame;
  shown.message = message;
  return Frame(
      shown, "管理台 Console",
      "<p><a href=\"/posts\">" + Both("回到最新留言", "Back to the newest entries") + "</a></p>\n");
}

}  // namespace vorel::console
