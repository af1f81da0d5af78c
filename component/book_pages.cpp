// The page methods of the class: each reads its request, writes its page.
#include "component/board_page.h"
#include "component/book.h"
#include "component/book_settings.h"
#include "component/failure_translation.h"
#include "component/feed_page.h"
#include "component/health_check.h"
#include "component/page_validators.h"
#include "component/save_page.h"
#include "component/search_page.h"
#include "component/thread_page.h"
#include "pages/search_box.h"
#include "pages/board_head.h"
#include "pages/entry_form.h"

namespace vorel::component {

// The settings are read on each call and not kept in the object. BoundRequest and BoundResponse
// are called inside the lambda, so that an object not bound to a page answers kException and no
// C++ exception reaches the caller.
com::HResult Book::Savetodb(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        IRequest& request = BoundRequest();
        IResponse& response = BoundResponse();
        SaveSettings settings = SaveSettings::CookieForDays(CookieDaysSetting());
        settings.rate_limit = SaveLimitSetting();
        settings.max_links = MaxLinksSetting();
        settings.address_days = AddressDaysSetting();
        WriteSavePage(request, response, ConnectString, settings);
      },
      excep);
}

com::HResult Book::book(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        // WriteBoardPage gets Writehead as a callback because the head's script needs
        // `nextrecord`, which isn't known here.
        WriteBoardPage(BoundRequest(), BoundResponse(), ConnectString,
                       {ReplyAuthorSetting(), ReplyMailSetting()},
                       [&](std::int64_t nextrecord) { Writehead(nextrecord); },
                       BoardSearchBoxSetting());
      },
      excep);
}

// Fills the form from the query string and the visitor's cookie alone; the database isn't opened.
com::HResult Book::into(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        IRequest& request = BoundRequest();
        pages::EntryFormInput input;
        input.windows = request.QueryString("windows");
        input.replyid = request.QueryString("replyid");
        input.topic = request.QueryString("topic");
        input.cookie_name = request.Cookies("talven", "Name");
        input.cookie_mail = request.Cookies("talven", "E-Mail");
        input.cookie_icq = request.Cookies("talven", "icq");
        // The page is built before the response is touched, so a failure up to here leaves no
        // half-written page.
        const std::string page = pages::EntryFormPage(input);
        IResponse& response = BoundResponse();
        // Headers have to go before the body, so this precedes Write. The tag is made from the
        // same `input` as the page: a new field that changes the form must change the tag too, or
        // browsers would keep showing the old form.
        Describe(response, {.content_type = {},
                            .entity_tag = EntryFormTag(input),
                            .cache_control = kRevalidatePrivately,
                            .links_feed = true});
        response.Write(page);
      },
      excep);
}

// Gets no request, so nothing in the address can change the feed; the object must still be bound
// for its response.
com::HResult Book::feed(com::ExcepInfo* excep) {
  return RunTranslatingFailures([&] { WriteFeedPage(BoundResponse(), ConnectString); }, excep);
}

com::HResult Book::healthz(com::ExcepInfo* excep) {
  return RunTranslatingFailures([&] { WriteHealthPage(BoundResponse(), ConnectString); }, excep);
}

// The search setting is passed along because it also governs the links to the search page.
com::HResult Book::thread(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        WriteThreadPage(BoundRequest(), BoundResponse(), ConnectString,
                        {ReplyAuthorSetting(), ReplyMailSetting()}, SearchSetting());
      },
      excep);
}

// Whether the search is on is not decided here: WriteSearchPage is called either way and is told.
com::HResult Book::search(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] { WriteSearchPage(BoundRequest(), BoundResponse(), ConnectString, SearchSetting()); },
      excep);
}

// Takes no connection string, as describing the search needs nothing from the board's table.
com::HResult Book::opensearch(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] { WriteOpenSearchPage(BoundRequest(), BoundResponse(), SearchSetting()); }, excep);
}

std::string Book::Makescript(std::int64_t nextrecord) { return pages::PopupScript(nextrecord); }

// Runs as the callback given out by book(), so what it throws is translated there.
void Book::Writehead(std::int64_t nextrecord) {
  // The board head as it always was, unless the operator asked for the search form.
  const std::string head =
      BoardSearchBoxSetting()
          ? pages::BoardHead(Makescript(nextrecord), {.after_title = pages::kSearchHeadLink,
                                                      .after_banner = pages::kBoardSearchBox})
          : pages::BoardHead(Makescript(nextrecord));
  BoundResponse().Write(head);
}

}  // namespace vorel::component
