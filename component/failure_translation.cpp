#include "component/failure_translation.h"

#include <exception>

#include "component/identity.h"
#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "pagehost/page_objects.h"
#include "store/store_errors.h"

namespace vorel::component {
namespace {

com::HResult Report(com::ExcepInfo* excep, com::HResult scode, std::string description,
                    std::string detail) {
  if (excep != nullptr) {
    excep->scode = scode;
    excep->source = std::string(kProgId);
    excep->description = std::move(description);
    excep->detail = std::move(detail);
  }
  return com::HResult::kException;
}

}  // namespace

com::HResult RunTranslatingFailures(const std::function<void()>& body, com::ExcepInfo* excep) {
  try {
    body();
    return com::HResult::kOk;
  } catch (const BadInputError& e) {
    return Report(excep, com::HResult::kInvalidArg, e.what(), e.what());
  } catch (const store::RefusedValue& e) {
    return Report(excep, com::HResult::kInvalidArg, e.what(), e.what());
  } catch (const PageUnavailable& e) {
    return Report(excep, com::HResult::kRetry, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const ForbiddenError& e) {
    return Report(excep, com::HResult::kAccessDenied, e.what(), e.detail());
  } catch (const TooManyRequestsError& e) {
    const com::HResult result = Report(excep, com::HResult::kRetryLater, e.what(), e.detail());
    if (excep != nullptr) excep->retry_after_seconds = e.retry_after_seconds();
    return result;
  } catch (const PageFailure& e) {
    return Report(excep, com::HResult::kFail, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const store::StoreFailure& e) {
    return Report(excep, com::HResult::kFail, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const db::DatabaseError& e) {
    if (e.kind() == db::DatabaseError::Kind::kFull) {
      return Report(excep, com::HResult::kDiskFull,
                    "留言版的磁碟已滿，留言沒有存下，請稍後再試: the board's disk is full and "
                    "nothing was saved; please try again later.",
                    std::string(e.what()) + " " + e.detail());
    }
    if (e.kind() == db::DatabaseError::Kind::kUnavailable) {
      return Report(excep, com::HResult::kRetry,
                    "留言版的資料庫暫時無法使用，請稍後再試: the board's database is not "
                    "available for the moment; please try again shortly.",
                    std::string(e.what()) + " " + e.detail());
    }
    if (e.kind() == db::DatabaseError::Kind::kUnconfirmed) {
      return Report(excep, com::HResult::kRetry,
                    "留言可能已經存下，但資料庫沒有確認；重送之前請先看看留言版: your entry may "
                    "have been saved, but the database did not confirm it; please look at the "
                    "board before sending it again.",
                    std::string(e.what()) + " " + e.detail());
    }
    return Report(
        excep, com::HResult::kFail,
        "留言版的資料庫無法完成這個要求: The board's database could not complete the request.",
        std::string(e.what()) + " " + e.detail());
  } catch (const HostError& e) {
    return Report(excep, com::HResult::kFail,
                  "網頁主機無法完成這個要求: The page host could not complete the request.",
                  e.what());
  } catch (const std::exception& e) {
    return Report(excep, com::HResult::kFail,
                  "留言版無法完成這個要求: The board could not complete the request.", e.what());
  } catch (...) {
    return Report(excep, com::HResult::kFail,
                  "留言版無法完成這個要求: The board could not complete the request.",
                  "unknown failure");
  }
}

}  // namespace vorel::component
