/*
 * Sends one exception after another through RunTranslatingFailures and checks both ways the answer
 * comes back: the returned code and the ExcepInfo it fills. The cases sit in a table, so a further
 * kind of failure is covered by adding a row, and the loop compares the row's fields with the
 * filled struct. The label is printed with a failed comparison, to tell which row broke. A last
 * check covers a body that throws nothing.
 */
#include "component/failure_translation.h"

#include <gtest/gtest.h>

#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "store/store_errors.h"

namespace vorel::component {
namespace {

TEST(FailureTranslationTest, EachFailureHasItsResultCode) {
  struct Case {
    const char* label;
    std::function<void()> body;
    com::HResult scode;
    const char* description;
    // Joined from both of the exception's texts for some kinds: "Could not run." and "syntax
    // error" give "Could not run. syntax error". A ForbiddenError gives its second text alone.
    const char* detail;
    std::int64_t retry_after_seconds;
  } cases[] = {
      {"bad input", [] { throw BadInputError("no such page"); }, com::HResult::kInvalidArg,
       "no such page", "no such page", 0},
      {"not found", [] { throw NotFoundError("no such entry"); }, com::HResult::kNotFound,
       "no such entry", "no such entry", 0},
      {"search not ready", [] { throw store::SearchNotReady(); }, com::HResult::kRetry,
       "搜尋正在準備中，請稍後再試: search is being prepared; please try again shortly.",
       "search is being prepared", 0},
      {"forbidden", [] { throw ForbiddenError("refused", "ban 3 matches"); },
       com::HResult::kAccessDenied, "refused", "ban 3 matches", 0},
      {"too many", [] { throw TooManyRequestsError("wait", "6 saves in 60 s", 17); },
       com::HResult::kRetryLater, "wait", "6 saves in 60 s", 17},
      {"server's failure", [] { throw PageFailure("no numbers", "smallest key 100000"); },
       com::HResult::kFail, "no numbers", "no numbers smallest key 100000", 0},
      {"value the store refuses", [] { throw store::RefusedValue("a blank ban"); },
       com::HResult::kInvalidArg, "a blank ban", "a blank ban", 0},
      {"store's failure",
       [] { throw store::StoreFailure("no numbers left", "smallest root key 100000"); },
       com::HResult::kFail, "no numbers left", "no numbers left smallest root key 100000", 0},
      {"database failure", [] { throw db::DatabaseError("Could not run.", "syntax error"); },
       com::HResult::kFail,
       "留言版的資料庫無法完成這個要求: The board's database could not complete the request.",
       "Could not run. syntax error", 0},
      {"database away",
       [] {
         // The kind decides the code: the same exception type without it, in the row above,
         // expects kFail and the general database text.
         throw db::DatabaseError("Could not open.", "connection refused",
                                 db::DatabaseError::Kind::kUnavailable);
       },
       com::HResult::kRetry,
       "留言版的資料庫暫時無法使用，請稍後再試: the board's database is not available for the "
       "moment; please try again shortly.",
       "Could not open. connection refused", 0},
      {"commit not confirmed",
       [] {
         // Shares kRetry with kUnavailable but needs a description of its own: the entry may
         // already be stored, so a blind resend could store it twice.
         throw db::DatabaseError("Not confirmed.", "standby wait canceled",
                                 db::DatabaseError::Kind::kUnconfirmed);
       },
       com::HResult::kRetry,
       "留言可能已經存下，但資料庫沒有確認；重送之前請先看看留言版: your entry may have been "
       "saved, but the database did not confirm it; please look at the board before sending it "
       "again.",
       "Not confirmed. standby wait canceled", 0},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so a field left from the row before can't satisfy a comparison.
    com::ExcepInfo excep;
    EXPECT_EQ(RunTranslatingFailures(c.body, &excep), com::HResult::kException) << c.label;
    EXPECT_EQ(excep.scode, c.scode) << c.label;
    EXPECT_EQ(excep.description, c.description) << c.label;
    EXPECT_EQ(excep.detail, c.detail) << c.label;
    EXPECT_EQ(excep.retry_after_seconds, c.retry_after_seconds) << c.label;
  }
  // A body that returns normally needs no ExcepInfo, so null is accepted here.
  EXPECT_EQ(RunTranslatingFailures([] {}, nullptr), com::HResult::kOk);
}

}  // namespace
}  // namespace vorel::component
