#include "component/save_page.h"

#include <exception>
#include <string>

#include "component/posted_form.h"
#include "host/clock.h"
#include "host/page_errors.h"
#include "store/save_entry.h"

namespace vorel::component {
namespace {

constexpr std::string_view kClosePageOpening = "<html><body onload=\"javascript:window.close()\">";
constexpr std::string_view kClosePageEnd = "</body></html>";
constexpr std::string_view kBoardFirstPage = "sort.asp?nextrecord=30";
constexpr std::string_view kCookie = "talven";

void SetCookie(IResponse& response, const store::PostedEntry& entry, const SaveSettings& settings) {
  response.SetCookie(kCookie, "Name", entry.name);
  response.SetCookie(kCookie, "E-Mail", entry.mail);
  response.SetCookie(kCookie, "icq", entry.icq);
  response.SetCookieExpires(kCookie, settings.cookie_expires);
}

BadInputError Refusal(store::SaveRefusal why) {
  switch (why) {
    case store::SaveRefusal::kNoSuchParent:
      return BadInputError("The entry you are replying to does not exist.");
    case store::SaveRefusal::kIcqNotANumber:
      break;
  }
  return BadInputError("The ICQ number must be a whole number made of digits.");
}

}  // namespace

SaveSettings SaveSettings::CookieForDays(std::int64_t days) {
  const std::int64_t now = clock::LocalNow().ToUnixSeconds();
  return SaveSettings{DateTime::FromUnixSeconds(now + days * 86400)};
}

void WriteSavePage(IRequest& request, IResponse& response, std::string_view connect_string,
                   const SaveSettings& settings) {
  // A field too long for the board is refused before anything is written:
  // the pop-up then shows why and keeps what the poster typed a step back.
  const store::PostedEntry entry = ReadPostedForm(request);
  const bool in_board_window = !request.Form("windows").IsBlank();
  response.Write(kClosePageOpening);
  const store::SaveOutcome outcome = store::SaveEntry(connect_string, entry);
  // As when each step of a save stood alone: the cookie is set once the
  // poster's entries were counted, whatever happens after.
  if (outcome.poster_counted) SetCookie(response, entry, settings);
  if (outcome.refusal) throw Refusal(*outcome.refusal);
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  if (in_board_window) response.Redirect(kBoardFirstPage);
  response.Write(kClosePageEnd);
}

}  // namespace vorel::component
