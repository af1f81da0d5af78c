// The console's pages as HTML text, each label in Traditional Chinese with
// the English beside it: the login, the newest entries with their filters
// and forms, the purge's confirmation, the bans, the moderation log, the
// check's result and the status panel. Every action is a POST form that
// carries the session's form token; no page holds a script or a style of
// its own (console_style.h). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/status_figures.h"
#include "store/ban_rules.h"
#include "store/moderation_log.h"
#include "store/recent_posts.h"

namespace vorel::console {

// Who is logged in, and the token the page's forms carry.
struct PageFrame {
  std::string_view moderator;
  std::string_view form_token;
  std::string_view here;     // the page's path, "/posts"
  std::string_view message;  // shown atop the page when not empty (plain text)
};

// The filters of the entries' list, as given (empty: none).
struct PostsQuery {
  std::string address;
  std::string name;
  std::string words;
  std::string since;  // a span: "12h", "7d"
  std::int64_t before = 0;
};

std::string LoginPage(std::string_view message, std::string_view name);

// `back`: this page's own address, for the forms to come back to.
std::string PostsPage(const PageFrame& frame, const PostsQuery& query,
                      const std::vector<store::PostSummary>& posts, std::int64_t page_size,
                      std::string_view back);

// The purge asked for, with how many entries it hides.
std::string PurgeConfirmPage(const PageFrame& frame, std::string_view address,
                             std::string_view since, std::string_view reason, std::int64_t count);

std::string BansPage(const PageFrame& frame, const std::vector<store::Ban>& bans, std::int64_t now);

std::string LogPage(const PageFrame& frame, const std::vector<store::ModerationRecord>& records);

std::string CheckPage(const PageFrame& frame, std::string_view check_text);

std::string StatusPage(const PageFrame& frame, const StatusFigures& figures);

// A page that only says what went wrong, with a way back.
std::string MessagePage(const PageFrame& frame, std::string_view message);

// "/posts?address=192.0.2.7": a path with its query, each value encoded.
std::string WithQuery(std::string_view path,
                      const std::vector<std::pair<std::string_view, std::string_view>>& values);

}  // namespace vorel::console
