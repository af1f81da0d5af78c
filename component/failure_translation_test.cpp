#include "component/failure_translation.h"

#include <gtest/gtest.h>

#include "host/db/database_error.h"
#include "host/page_errors.h"

namespace vorel::component {
namespace {

TEST(FailureTranslationTest, EachFailureHasItsResultCode) {
  struct Case {
    const char* label;
    std::function<void()> body;
    com::HResult scode;
    const char* description;
    const char* detail;
    std::int64_t retry_after_seconds;
  } cases[] = {
      {"bad input", [] { throw BadInputError("no such page"); }, com::HResult::kInvalidArg,
       "no such page", "no such page", 0},
      {"forbidden", [] { throw ForbiddenError("refused", "ban 3 matches"); },
       com::HResult::kAccessDenied, "refused", "ban 3 matches", 0},
      {"too many", [] { throw TooManyRequestsError("wait", "6 saves in 60 s", 17); },
       com::HResult::kRetryLater, "wait", "6 saves in 60 s", 17},
      {"server's failure", [] { throw PageFailure("no numbers", "smallest key 100000"); },
       com::HResult::kFail, "no numbers", "no numbers smallest key 100000", 0},
  };
  for (const Case& c : cases) {
    com::ExcepInfo excep;
    EXPECT_EQ(RunTranslatingFailures(c.body, &excep), com::HResult::kException) << c.label;
    EXPECT_EQ(excep.scode, c.scode) << c.label;
    EXPECT_EQ(excep.description, c.description) << c.label;
    EXPECT_EQ(excep.detail, c.detail) << c.label;
    EXPECT_EQ(excep.retry_after_seconds, c.retry_after_seconds) << c.label;
  }
  EXPECT_EQ(RunTranslatingFailures([] {}, nullptr), com::HResult::kOk);
}

}  // namespace
}  // namespace vorel::component
