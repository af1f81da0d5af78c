/*
 * Takes a posted entry from the request to the store and answers with the close page or a
 * redirect, counting each attempt once in the board's tallies. WriteSavePage wraps the work: the
 * inner function moves a shared result along before each step, so that an exception thrown at that
 * step finds the right label already set. Checks on origin, form and links come before the first
 * write to the response; the store's own refusals come after it. Refuse turns those into
 * exceptions with a message for the visitor and, for rate limits and bans, a detail.
 */
#include "component/save_page.h"

#include <exception>
#include <string>

#include "base/board_tallies.h"
#include "base/clock.h"
#include "component/entry_checks.h"
#include "component/post_source.h"
#include "component/posted_form.h"
#include "component/visitor_messages.h"
#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "store/save_entry.h"

namespace vorel::component {
namespace {

constexpr std::string_view kClosePageOpening = "<html><body onload=\"javascript:window.close()\">";
constexpr std::string_view kClosePageEnd = "</body></html>";
constexpr std::string_view kBoardFirstPage = "sort.asp?nextrecord=30";
constexpr std::string_view kCookie = "talven";

// Name, e-mail and ICQ are keys of one cookie and share its expiry. The values are the posted
// ones, so an ICQ number keeps its leading zeros here.
void SetCookie(IResponse& response, const store::PostedEntry& entry, const SaveSettings& settings) {
  response.SetCookie(kCookie, "Name", entry.name);
  response.SetCookie(kCookie, "E-Mail", entry.mail);
  response.SetCookie(kCookie, "icq", entry.icq);
  response.SetCookieExpires(kCookie, settings.cookie_expires);
}

std::string ServerVariable(IRequest& request, std::string_view name) {
  return request.ServerVariables(name).ToText();
}

// A form posted from a page of another site (a forged post) is refused;
// one that says nothing of where it came from is taken.
void RequirePostFromBoard(IRequest& request) {
  const std::string origin = ServerVariable(request, "HTTP_ORIGIN");
  const std::string referer = ServerVariable(request, "HTTP_REFERER");
  const std::string host = ServerVariable(request, "HTTP_HOST");
  // Only a source known to be another site is refused; kNotSaid passes like kThisBoard.
  if (WherePostedFrom(origin, referer, host) != PostSource::kOtherSite) return;
  throw ForbiddenError(std::string(kOtherSiteMessage),
                       "save refused: posted from another site (" +
                           (origin.empty() ? "Referer " + referer : "Origin " + origin) +
                           ", Host " + host + ") by " + ServerVariable(request, "REMOTE_ADDR"));
}

// Needs outcome.refusal to be set, and outcome.ban too when the refusal is kBanned. That case
// leaves the switch for the throw at the end; the others throw inside it, so the function never
// returns.
[[noreturn]] void Refuse(const store::SaveOutcome& outcome, const SaveSettings& settings,
                         const std::string& address) {
  switch (*outcome.refusal) {
    case store::SaveRefusal::kNoSuchParent:
      throw BadInputError(std::string(kNoSuchParentMessage));
    case store::SaveRefusal::kIcqNotANumber:
      throw BadInputError(std::string(kIcqNotANumberMessage));
    case store::SaveRefusal::kCountAtLargest:
      throw BadInputError(std::string(kCountAtLargestMessage));
    case store::SaveRefusal::kRateLimited: {
      const std::string seconds = std::to_string(outcome.retry_after_seconds);
      throw TooManyRequestsError(PostedTooOftenMessage(outcome.retry_after_seconds),
                                 "save refused: " + address + " made " +
                                     std::to_string(settings.rate_limit.count) + " saves in " +
                                     std::to_string(settings.rate_limit.seconds) +
                                     " s; retry after " + seconds + " s",
                                 outcome.retry_after_seconds);
    }
    case store::SaveRefusal::kBanned:
      break;
  }
  const store::Ban& ban = *outcome.ban;
  throw ForbiddenError(std::string(kBannedMessage),
                       "save refused: ban " + std::to_string(ban.id) + " (" +
                           std::string(store::BanKindName(ban.kind)) + " " + ban.value +
                           (ban.reason.empty() ? "" : "; " + ban.reason) + ") matches a save by " +
                           address);
}

// Rate limits and bans have tallies of their own; the three refusals caused by what was posted
// share kBadInput.
tallies::SaveResult ResultOf(store::SaveRefusal refusal) {
  switch (refusal) {
    case store::SaveRefusal::kRateLimited:
      return tallies::SaveResult::kRateLimited;
    case store::SaveRefusal::kBanned:
      return tallies::SaveResult::kBanned;
    case store::SaveRefusal::kNoSuchParent:
    case store::SaveRefusal::kIcqNotANumber:
    case store::SaveRefusal::kCountAtLargest:
      break;
  }
  return tallies::SaveResult::kBadInput;
}

tallies::SaveResult ResultOf(const db::DatabaseError& e) {
  switch (e.kind()) {
    case db::DatabaseError::Kind::kFull:
      return tallies::SaveResult::kDiskFull;
    case db::DatabaseError::Kind::kUnavailable:
      return tallies::SaveResult::kUnavailable;
    case db::DatabaseError::Kind::kUnconfirmed:
      return tallies::SaveResult::kUnconfirmed;
    case db::DatabaseError::Kind::kFailure:
      break;
  }
  return tallies::SaveResult::kFailed;
}

// Writes the page; `result` says what became of the save when it ends,
// by a refusal or otherwise, and stays kFailed for a failure.
void WriteCountedSavePage(IRequest& request, IResponse& response, std::string_view connect_string,
                          const SaveSettings& settings, tallies::SaveResult& result) {
  // A field too long for the board is refused before anything is written:
  // the pop-up then shows why and keeps what the poster typed a step back.
  result = tallies::SaveResult::kCrossSite;
  RequirePostFromBoard(request);
  // Set ahead of both the length check and the empty-entry check, since either one throws past the
  // rest of the function.
  result = tallies::SaveResult::kBadInput;
  const store::PostedEntry entry = ReadPostedForm(request);
  RequireTopicOrMessage(entry);
  result = tallies::SaveResult::kTooManyLinks;
  // max_links must not be negative: the cast would turn -1 into the largest size_t, a cap no entry
  // reaches.
  HoldToLinkCap(entry, static_cast<std::size_t>(settings.max_links));
  result = tallies::SaveResult::kFailed;
  const bool in_board_window = !request.Form("windows").IsBlank();
  response.Write(kClosePageOpening);
  store::SaveGuard guard;
  guard.address = ServerVariable(request, "REMOTE_ADDR");
  guard.now = clock::UnixNow();
  guard.rate_limit = settings.rate_limit;
  guard.address_days = settings.address_days;
  // A refusal or failure comes back inside the outcome instead of being thrown, which leaves room
  // to set the cookie before either is raised below.
  const store::SaveOutcome outcome = store::SaveEntry(connect_string, entry, guard);
  // As when each step of a save stood alone: the cookie is set once the
  // poster's entries were counted, whatever happens after.
  if (outcome.poster_counted) SetCookie(response, entry, settings);
  if (outcome.refusal) {
    // Must come before Refuse, which throws: the caller counts whatever result holds then.
    result = ResultOf(*outcome.refusal);
    Refuse(outcome, settings, guard.address);
  }
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  // A repeated post stored no new entry, so there is no new version for the poster to have seen.
  if (!outcome.repeated) NotePosterSaw(response, connect_string, settings.freshness);
  result = outcome.repeated ? tallies::SaveResult::kRepeated : tallies::SaveResult::kStored;
  if (in_board_window) response.Redirect(kBoardFirstPage);
  response.Write(kClosePageEnd);
}

}  // namespace

// Adds 86400 seconds per day to local time, so 365 days add 31,536,000. The other settings keep
// their defaults, which leaves the rate limit off.
SaveSettings SaveSettings::CookieForDays(std::int64_t days) {
  const std::int64_t now = clock::LocalNow().ToUnixSeconds();
  return SaveSettings{DateTime::FromUnixSeconds(now + days * 86400)};
}

void WriteSavePage(IRequest& request, IResponse& response, std::string_view connect_string,
                   const SaveSettings& settings) {
  tallies::SaveResult result = tallies::SaveResult::kFailed;
  try {
    WriteCountedSavePage(request, response, connect_string, settings, result);
  } catch (const db::DatabaseError& e) {
    // The kind of database error matters only while the result is still kFailed; a label set by an
    // earlier step is kept. A full database, for example, is counted as kDiskFull.
    tallies::CountSave(result == tallies::SaveResult::kFailed ? ResultOf(e) : result);
    throw;
  } catch (...) {
    tallies::CountSave(result);
    throw;
  }
  tallies::CountSave(result);
}

}  // namespace vorel::component
