// The moderators' console: one request in, one reply out, for the
// console's own listener only (http/server.h OwnListener). A login page;
// sessions by a random token in a cookie, kept hashed in the board's
// database (store/moderators.h) within an idle and an absolute limit;
// pages of the newest entries, bans, the moderation log, the check and the
// status; and actions (hide, unhide, purge, bans, logging out), each a POST
// from this origin carrying the session's form token, done by the store's
// one implementation and logged under the moderator's name. Every reply
// forbids framing, inline script and keeping. Constant after construction;
// Handle may run on many threads at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/login_throttle.h"
#include "console/status_figures.h"
#include "http/reply.h"
#include "http/request_handler.h"
#include "store/moderators.h"

namespace vorel::console {

struct ConsoleOptions {
  std::string connect_string;  // the board's, as the component opens it
  store::SessionLimits limits;
  // The session's cookie only over HTTPS (also when the request came from
  // a trusted proxy that reached it over HTTPS).
  bool cookie_secure = false;
  // Where the board is served, for the links to an entry's place:
  // "http://127.0.0.1:8080" (asked at each link: a server given port 0
  // knows its port only once listening).
  std::function<std::string()> board_url;
  // The text `vorel check` prints for the board; read-only.
  std::function<std::string()> check;
  StatusSource status = ProcessStatusFigures;
};

// The cookie that holds the session's token.
inline constexpr std::string_view kSessionCookie = "vorel_console";

class Console {
 public:
  explicit Console(ConsoleOptions options);

  http::Reply Handle(const http::IncomingRequest& request) const;

 private:
  const ConsoleOptions options_;
  const std::shared_ptr<LoginThrottle> throttle_ = std::make_shared<LoginThrottle>();
};

}  // namespace vorel::console
