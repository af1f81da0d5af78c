/*
 * Answers one console request at a time. Console::Handle makes an Exchange for the request, lets
 * Route choose the page or action, turns a database failure into a 503 and adds the protective
 * headers last. Route serves the style sheet and the login by themselves; the other paths need a
 * session, and an action needs a matching origin and form token as well, all checked before its
 * method runs. The methods do their work through the store and return a page or a redirect. An
 * Exchange holds what one request shares: one clock reading, one connection opened at first need
 * and the session found. The login throttle outlives it and is shared between requests.
 */
#include "console/console.h"

#include <charconv>

#include "base/clock.h"
#include "base/password_hash.h"
#include "base/session_token.h"
#include "base/time_span.h"
#include "console/console_pages.h"
#include "console/console_style.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "http/content_types.h"
#include "http/request_decoding.h"
#include "pages/paging.h"
#include "store/bans.h"
#include "store/hidden_entries.h"
#include "store/message_table.h"
#include "store/moderation_log.h"
#include "store/recent_posts.h"
#include "store/store_errors.h"

namespace vorel::console {
namespace {

using http::HttpMethod;
using http::HttpStatus;
using http::IncomingRequest;
using http::Reply;

constexpr std::int64_t kLogRecordsShown = 200;
// The refusal in AddBan spells this limit out in words, so the two must change together.
constexpr std::int64_t kLongestBanDays = 36'500;

// What a visitor is told.
constexpr std::string_view kWrongLogin = "名稱或密碼不對。 Wrong name or password.";
// The wording is fixed; the wait that the throttle computes goes out in Retry-After.
constexpr std::string_view kTooManyLogins =
    "登入失敗太多次，請一分鐘後再試。 Too many failed logins; try again in a minute.";
constexpr std::string_view kLoggedOut = "已登出。 Logged out.";
// Also the answer to an action whose form token does not match; only the logged detail tells the
// two apart.
constexpr std::string_view kForeignRequest =
    "這個要求不是從本管理台送出的。 This request did not come from this console's own page.";
constexpr std::string_view kUnavailable =
    "資料庫暫時無法使用。 The board's database cannot be reached for now.";

// Both parts are views into the request's target and are valid only as long as it is.
struct Path {
  std::string_view path;
  std::string_view query;
};

// Cuts at the first question mark: "/posts?name=a" gives "/posts" and "name=a". Without one the
// query is empty, and a later question mark stays in the query.
Path Split(std::string_view target) {
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return {target, {}};
  return {target.substr(0, mark), target.substr(mark + 1)};
}

// The first field of a name wins over its duplicates. A missing field reads the same as an empty
// one, so callers test only for empty.
std::string Field(const http::NameValues& values, std::string_view name) {
  for (const http::NameValue& value : values) {
    if (value.name == name) return value.value;
  }
  return {};
}

// Takes the whole text or nothing: "12" gives 12, while "", "12x", "+5", "0", "-3" and a number
// too large for 64 bits give nullopt.
std::optional<std::int64_t> PositiveNumber(std::string_view text) {
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || number <= 0) return std::nullopt;
  return number;
}

// Leaves the reply's content type at its default; callers that send plain text set it afterwards.
Reply HtmlReply(std::string body, HttpStatus status = HttpStatus::kOk) {
  Reply reply;
  reply.status = status;
  reply.body = http::BodyChunks(std::move(body));
  return reply;
}

Reply Redirect(std::string location) {
  Reply reply;
  reply.status = HttpStatus::kFound;
  reply.location = std::move(location);
  return reply;
}

Reply NotAllowed(std::string_view allow) {
  Reply reply = HtmlReply("405 Method Not Allowed\n", HttpStatus::kMethodNotAllowed);
  reply.content_type = http::kPlainTextContentType;
  reply.allow = allow;
  return reply;
}

Reply NotFound() {
  Reply reply = HtmlReply("404 Not Found\n", HttpStatus::kNotFound);
  reply.content_type = http::kPlainTextContentType;
  return reply;
}

// The browser gets the general refusal; the detail goes only to the log.
Reply Forbidden(std::string detail) {
  Reply reply = HtmlReply(std::string(kForeignRequest) + "\n", HttpStatus::kForbidden);
  reply.content_type = http::kPlainTextContentType;
  reply.log_detail = "console: " + std::move(detail);
  return reply;
}

// Every console reply: never framed, kept or sent on to another site, and
// no script or style but the console's own files.
void Harden(Reply& reply) {
  reply.cache_control = "no-store";
  // These replies are not to be kept, so nothing is left on them for a later conditional request
  // to match.
  reply.etag.clear();
  reply.last_modified.clear();
  reply.modified_seconds.reset();
  reply.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
  reply.headers.emplace_back("X-Frame-Options", "DENY");
  // The Referer must still reach the console itself, because FromThisConsole falls back on it; a
  // policy of sending none would refuse browsers that give no Origin.
  reply.headers.emplace_back("Referrer-Policy", "same-origin");
}

// Whether a POST came from a page of this console: its Origin (or, from a
// browser that sends none, its Referer) is this host.
bool FromThisConsole(const IncomingRequest& request) {
  // Without a host there is nothing to compare with, so the request is refused.
  if (request.host.empty()) return false;
  const std::string host(request.host);
  // An Origin that was sent decides alone: with "null" the request is refused even if its Referer
  // would match.
  if (!request.origin.empty()) {
    return request.origin == "http://" + host || request.origin == "https://" + host;
  }
  return request.referer.starts_with("http://" + host + "/") ||
         request.referer.starts_with("https://" + host + "/");
}

std::string SessionTokenOf(const IncomingRequest& request) {
  for (const http::RequestCookie& cookie : http::ParseCookieHeader(request.cookie)) {
    // Only a plain name=value cookie counts, which is one key with an empty name. Another form is
    // passed over and the search goes on to the next cookie.
    if (cookie.name != kSessionCookie || cookie.keys.size() != 1) continue;
    if (cookie.keys.front().name.empty()) return cookie.keys.front().value;
  }
  return {};
}

// A path of this console to go back to after an action; anything else
// (another site, "//host") goes to the entries.
std::string BackTo(const std::string& back) {
  // "/posts?name=a" is kept as it is; a path with "//" anywhere, its query included, falls back to
  // the plain list.
  if (back.starts_with("/posts") && back.find("//") == std::string::npos) return back;
  return "/posts";
}

// The session a request carries, while in force.
struct Session {
  std::string token;
  store::ModeratorSession kept;
};

// Serves a single request and is then dropped. The clock is read once, so the throttle, the
// session limits, the time filters and the logged actions agree on the time.
class Exchange {
 public:
  Exchange(const ConsoleOptions& options, LoginThrottle& throttle, const IncomingRequest& request)
      : options_(options), throttle_(throttle), request_(request), now_(clock::UnixNow()) {}

  Reply Route() {
    const auto [path, query] = Split(request_.target);
    const bool post = request_.method == HttpMethod::kPost;
    const bool get = request_.method == HttpMethod::kGet || request_.method == HttpMethod::kHead;
    // Answered before any session is looked for, so the login page has its style, even while the
    // database is down.
    if (path == "/console.css") {
      if (!get) return NotAllowed("GET, HEAD");
      Reply reply = HtmlReply(std::string(kStyleSheet));
      reply.content_type = http::ContentTypeForFileName("console.css");
      return reply;
    }
    // Handled outside the table, since the routes there require a session that a visitor logging
    // in does not have.
    if (path == "/login") {
      if (get) return HtmlReply(LoginPage({}, {}));
      if (post) return Login();
      return NotAllowed("GET, HEAD, POST");
    }
    using PageFunction = Reply (Exchange::*)(const Session&, const http::NameValues&);
    struct Route {
      std::string_view path;
      bool action;  // POST only; else GET and HEAD only
      PageFunction run;
    };
    // A new path needs only a row here; the flag brings the method, origin and form token checks
    // with it.
    static constexpr Route kRoutes[] = {{"/", false, &Exchange::Home},
                                        {"/posts", false, &Exchange::Posts},
                                        {"/place", false, &Exchange::Place},
                                        {"/bans", false, &Exchange::Bans},
                                        {"/log", false, &Exchange::Log},
                                        {"/check", false, &Exchange::Check},
                                        {"/status", false, &Exchange::Status},
                                        {"/logout", true, &Exchange::Logout},
                                        {"/hide", true, &Exchange::Hide},
                                        {"/unhide", true, &Exchange::Unhide},
                                        {"/purge", true, &Exchange::Purge},
                                        {"/ban-add", true, &Exchange::AddBan},
                                        {"/ban-remove", true, &Exchange::RemoveBan}};
    for (const Route& route : kRoutes) {
      if (route.path != path) continue;
      // The checks run from cheap to costly: method, origin and decoding come before FindSession,
      // which may open the database. A refused request of those kinds therefore never reaches it.
      if (route.action ? !post : !get) return NotAllowed(route.action ? "POST" : "GET, HEAD");
      if (route.action && !FromThisConsole(request_)) {
        return Forbidden("a POST from another origin (" + std::string(request_.origin) + ")");
      }
      // An action reads its fields from the body alone, and a query on its address is ignored; a
      // page reads the query.
      std::optional<http::NameValues> values =
          http::DecodeUrlEncoded(route.action ? request_.body : query);
      if (!values)
        return Message("這個要求無法讀取。 The request could not be read.",
                       HttpStatus::kBadRequest);
      // This local must live until the routed method returns, because session_ points at it.
      const std::optional<Session> session = FindSession();
      if (!session) return Redirect("/login");
      session_ = &*session;
      // The expected token is derived from the session's own token, so this check can come only
      // after the session is found. Pages skip it.
      if (route.action && !session_tokens::SameSecret(Field(*values, "token"),
                                                      session_tokens::FormToken(session->token))) {
        return Forbidden("an action without its session's form token");
      }
      return (this->*route.run)(*session, *values);
    }
    return NotFound();
  }

 private:
  // Opens the connection at first use and makes sure of the message table before a store call runs
  // on it; later calls in the same request reuse it. Throws DatabaseError on failure, which Handle
  // turns into a 503.
  db::Connection& Board() {
    if (!db_.IsOpen()) {
      db_.Open(options_.connect_string);
      store::EnsureMessageTable(db_);
    }
    return db_;
  }

  store::Actor ActorOf(const Session& session) const { return {session.kept.name, now_}; }

  // The form token is kept in a member, so that it outlives this call while the page is built from
  // the frame.
  PageFrame FrameOf(const Session& session, std::string_view here) {
    form_token_ = session_tokens::FormToken(session.token);
    return {session.kept.name, form_token_, here, {}};
  }

  // Before a session is found there is no name or form token to frame a page with, so the text
  // goes out plain, as when Route cannot decode a request. Afterwards it is a console page.
  Reply Message(std::string_view message, HttpStatus status) {
    if (session_ == nullptr) {
      Reply reply = HtmlReply(std::string(message) + "\n", status);
      reply.content_type = http::kPlainTextContentType;
      return reply;
    }
    return HtmlReply(MessagePage(FrameOf(*session_, {}), message), status);
  }

  std::optional<Session> FindSession() {
    std::string token = SessionTokenOf(request_);
    if (token.empty()) return std::nullopt;
    // The database is asked by the token's hash, the form StartSession was given. The store::
    // prefix is needed, since this method hides the function of the same name.
    std::optional<store::ModeratorSession> kept =
        store::FindSession(Board(), session_tokens::TokenHash(token), options_.limits, now_);
    if (!kept) return std::nullopt;
    return Session{std::move(token), std::move(*kept)};
  }

  // Builds the Set-Cookie text for both login and logout. An empty value with a Max-Age of 0 makes
  // the browser drop the cookie; name and path must stay the same in both cases for that to work.
  std::string Cookie(std::string_view value, std::int64_t max_age) const {
    std::string cookie = std::string(kSessionCookie) + "=" + std::string(value) +
                         "; Max-Age=" + std::to_string(max_age) +
                         "; Path=/; HttpOnly; SameSite=Strict";
    // Either the setting or an HTTPS proxy is enough. A browser would not send a Secure cookie
    // back over plain HTTP to an ordinary host, so it is not added unconditionally.
    if (options_.cookie_secure || request_.https_by_proxy) cookie += "; Secure";
    return cookie;
  }

  Reply Login() {
    // No session exists yet to derive a form token from, so the origin is what is checked here.
    if (!FromThisConsole(request_)) {
      return Forbidden("a login from another origin (" + std::string(request_.origin) + ")");
    }
    const std::optional<http::NameValues> values = http::DecodeUrlEncoded(request_.body);
    if (!values) return HtmlReply(LoginPage(kWrongLogin, {}), HttpStatus::kBadRequest);
    const std::string name = Field(*values, "name");
    const std::string password = Field(*values, "password");
    const std::string address(request_.client_address);
    // Asked before the database and the password hash, so a refused try costs little. While the
    // wait lasts, the right password is refused too.
    if (const std::int64_t wait = throttle_.SecondsUntilAllowed(address, name, now_); wait > 0) {
      Reply reply = HtmlReply(LoginPage(kTooManyLogins, name), HttpStatus::kTooManyRequests);
      reply.retry_after = std::to_string(wait);
      reply.log_detail = "console: too many failed logins from " + address + " or for " + name;
      return reply;
    }
    const std::optional<store::Moderator> moderator = store::ModeratorNamed(Board(), name);
    // An unknown name takes as long as a wrong password.
    static const std::string kNobodysHash = passwords::HashPassword("no one's password");
    // The hash must be compared before the moderator is tested for; returning early on an unknown
    // name would make that answer quicker.
    const bool matches =
        passwords::PasswordMatches(password, moderator ? moderator->password_hash : kNobodysHash);
    // Both cases count as a failure and get the same page, so the reply does not tell whether the
    // name exists.
    if (!moderator || !matches) {
      throttle_.CountFailure(address, name, now_);
      Reply reply = HtmlReply(LoginPage(kWrongLogin, name), HttpStatus::kForbidden);
      reply.log_detail = "console: a failed login for " + name + " from " + address;
      return reply;
    }
    // The browser receives the token itself and the database only its hash.
    const std::string token = session_tokens::NewToken();
    store::StartSession(Board(), moderator->id, session_tokens::TokenHash(token), now_);
    Reply reply = Redirect("/posts");
    // The cookie lasts for the absolute limit; the limits themselves are applied in FindSession at
    // each request.
    reply.set_cookies.push_back(Cookie(token, options_.limits.absolute_seconds));
    return reply;
  }

  Reply Home(const Session&, const http::NameValues&) { return Redirect("/posts"); }

  Reply Posts(const Session& session, const http::NameValues& values) {
    // The query keeps the fields as typed, for the page to show again, while the filter takes only
    // those filled in. An unreadable "before" becomes 0 and sets no bound, unlike an unreadable
    // "since", which is refused.
    PostsQuery query{Field(values, "address"), Field(values, "name"), Field(values, "words"),
                     Field(values, "since"), PositiveNumber(Field(values, "before")).value_or(0)};
    store::PostFilter filter;
    filter.last = pages::kEntriesPerPage;
    if (!query.address.empty()) filter.address = query.address;
    if (!query.name.empty()) filter.name = query.name;
    if (!query.words.empty()) filter.words = query.words;
    if (query.before > 0) filter.before = query.before;
    if (!query.since.empty()) {
      const std::optional<std::int64_t> span = ParseTimeSpan(query.since);
      if (!span) {
        return Message(
            "期間要寫成數字加 s、m、h 或 d，如 7d。 Since is a number and s, m, h or d, "
            "such as 7d.",
            HttpStatus::kBadRequest);
      }
      filter.since = now_ - *span;
    }
    const std::vector<store::PostSummary> posts = store::RecentPosts(Board(), filter);
    // The whole target, filters included. HideOrUnhide reads a field named "back" and passes it
    // through BackTo, which lets a moderator return to the same list.
    const std::string back(request_.target);
    return HtmlReply(PostsPage(FrameOf(session, "/posts"), query, posts, filter.last, back));
  }

  Reply Place(const Session&, const http::NameValues& values) {
    const std::optional<std::int64_t> id = PositiveNumber(Field(values, "id"));
    const std::optional<std::int64_t> place = id ? store::PlaceOnBoard(Board(), *id) : std::nullopt;
    if (!place) return Message("沒有這則留言。 There is no such entry.", HttpStatus::kNotFound);
    // Rounds the place up to the end of its page. If a page held 10 entries, places 20 to 29 would
    // all give (2 + 1) * 10 = 30, and place 0 would give 10.
    const std::int64_t nextrecord = (*place / pages::kEntriesPerPage + 1) * pages::kEntriesPerPage;
    const std::string board = options_.board_url ? options_.board_url() : std::string();
    return Redirect(board + "/sort.asp?nextrecord=" + std::to_string(nextrecord));
  }

  Reply Bans(const Session& session, const http::NameValues&) {
    return HtmlReply(BansPage(FrameOf(session, "/bans"), store::ListBans(Board()), now_));
  }

  Reply Log(const Session& session, const http::NameValues&) {
    return HtmlReply(
        LogPage(FrameOf(session, "/log"), store::RecentModeration(Board(), kLogRecordsShown)));
  }

  Reply Check(const Session& session, const http::NameValues&) {
    // The check is optional; without one the page is shown with empty text.
    const std::string text = options_.check ? options_.check() : std::string();
    return HtmlReply(CheckPage(FrameOf(session, "/check"), text));
  }

  Reply Status(const Session& session, const http::NameValues&) {
    return HtmlReply(StatusPage(FrameOf(session, "/status"),
                                options_.status ? options_.status() : StatusFigures{}));
  }

  Reply Logout(const Session& session, const http::NameValues&) {
    // The session ends in the database first, so the token stops working even if the browser keeps
    // its cookie. If this throws, the cookie is not cleared either.
    store::EndSession(Board(), session_tokens::TokenHash(session.token));
    Reply reply = HtmlReply(LoginPage(kLoggedOut, {}));
    reply.set_cookies.push_back(Cookie("", 0));
    return reply;
  }

  Reply Hide(const Session& session, const http::NameValues& values) {
    return HideOrUnhide(session, values, true);
  }
  Reply Unhide(const Session& session, const http::NameValues& values) {
    return HideOrUnhide(session, values, false);
  }

  Reply HideOrUnhide(const Session& session, const http::NameValues& values, bool hide) {
    const std::optional<std::int64_t> id = PositiveNumber(Field(values, "id"));
    // An id that is no positive number is a bad request; a well-formed one the store does not know
    // is caught below as not found.
    if (!id) return Message("沒有這則留言。 There is no such entry.", HttpStatus::kBadRequest);
    const std::string reason = Field(values, "reason");
    try {
      if (hide) {
        store::HideEntries(Board(), {*id}, reason, ActorOf(session));
      } else {
        store::UnhideEntries(Board(), {*id}, reason, ActorOf(session));
      }
    } catch (const store::UnknownEntriesError&) {
      return Message("沒有這則留言。 There is no such entry.", HttpStatus::kNotFound);
    }
    // A redirect rather than a page, so that reloading afterwards does not send the action again.
    return Redirect(BackTo(Field(values, "back")));
  }

  // Works in two posts: without "confirm" it only counts the entries and asks, and with it the
  // entries are hidden. Both run the same checks, since the second post carries the fields anew.
  Reply Purge(const Session& session, const http::NameValues& values) {
    const std::string address = Field(values, "address");
    const std::string since_text = Field(values, "since");
    const std::string reason = Field(values, "reason");
    if (address.empty()) {
      return Message("要清除哪個位址？ Which address is to be purged?", HttpStatus::kBadRequest);
    }
    // With no span given the purge reaches back to the start of Unix time.
    std::int64_t since = 0;
    if (!since_text.empty()) {
      const std::optional<std::int64_t> span = ParseTimeSpan(since_text);
      if (!span) {
        return Message(
            "期間要寫成數字加 s、m、h 或 d，如 7d。 Since is a number and s, m, h or d, "
            "such as 7d.",
            HttpStatus::kBadRequest);
      }
      // Counted back from this request's time. The confirming post computes it again, so the
      // entries hidden can differ from the number shown before.
      since = now_ - *span;
    }
    if (Field(values, "confirm").empty()) {
      const std::int64_t count = store::CountEntriesFrom(Board(), address, since);
      return HtmlReply(
          PurgeConfirmPage(FrameOf(session, "/posts"), address, since_text, reason, count));
    }
    // An empty reason is logged as "purge", so the record still says what was done.
    store::HideEntriesFrom(Board(), address, since, reason.empty() ? "purge" : reason,
                           ActorOf(session));
    // Shows the list for the purged address, where the result can be seen.
    return Redirect(WithQuery("/posts", {{"address", address}}));
  }

  Reply AddBan(const Session& session, const http::NameValues& values) {
    const std::optional<store::BanKind> kind = store::BanKindNamed(Field(values, "kind"));
    const std::string days_text = Field(values, "days");
    std::optional<std::int64_t> days;
    // An empty field leaves the days unset and is passed on so. Text that is no number also yields
    // nullopt, so it must be refused here or it would pass for an empty field: "abc", "0" and
    // "36501" are refused, "36500" is taken.
    if (!days_text.empty()) {
      days = PositiveNumber(days_text);
      if (!days || *days > kLongestBanDays) {
        return Message("天數要是 1 到 36500。 Days are a number from 1 to 36500.",
                       HttpStatus::kBadRequest);
      }
    }
    if (!kind)
      return Message("沒有這種封鎖。 There is no such kind of ban.", HttpStatus::kBadRequest);
    const std::string value = Field(values, "value");
    try {
      store::AddBan(Board(), {*kind, value, Field(values, "reason"), days}, ActorOf(session));
    } catch (const store::RefusedValue& e) {
      return Message(e.what(), HttpStatus::kBadRequest);
    }
    return Redirect("/bans");
  }

  Reply RemoveBan(const Session& session, const http::NameValues& values) {
    const std::optional<std::int64_t> id = PositiveNumber(Field(values, "id"));
    // The id is read only once it is known to be there. A missing id and a ban the store does not
    // find get the same answer.
    if (!id || !store::RemoveBan(Board(), *id, ActorOf(session))) {
      return Message("沒有這個封鎖。 There is no such ban.", HttpStatus::kNotFound);
    }
    return Redirect("/bans");
  }

  // These three are references: the options, the throttle and the request must outlive the
  // Exchange, as they do within Handle.
  const ConsoleOptions& options_;
  LoginThrottle& throttle_;
  const IncomingRequest& request_;
  const std::int64_t now_;
  // Belongs to this request alone, so requests on different threads do not share a connection.
  db::Connection db_;
  // Null until Route finds a session, and then valid only while Route runs; Message chooses its
  // form by it.
  const Session* session_ = nullptr;
  std::string form_token_;
};

}  // namespace

Console::Console(ConsoleOptions options) : options_(std::move(options)) {}

// Const and run on many threads: what changes during a request lives in its own Exchange, apart
// from the throttle, which all calls share.
Reply Console::Handle(const IncomingRequest& request) const {
  Reply reply;
  try {
    reply = Exchange(options_, *throttle_, request).Route();
  } catch (const db::DatabaseError& e) {
    // Replaces the reply whole, so nothing from the interrupted page or action goes out. The
    // browser sees the general text and the log gets the database's own words.
    reply = HtmlReply(std::string(kUnavailable) + "\n", HttpStatus::kServiceUnavailable);
    reply.content_type = http::kPlainTextContentType;
    reply.retry_after = "5";
    reply.log_detail = std::string("console: ") + e.what() + " " + e.detail();
  }
  // Done last and on both ways out, so that pages, redirects, refusals and the 503 carry the same
  // headers.
  Harden(reply);
  return reply;
}

}  // namespace vorel::console
