/*
 * Runs the body of a page method and turns whatever it throws into a result code, a text for the
 * visitor and a detail for the log. The first handler that matches wins, so a type listed after
 * one of its bases would never be reached; new types belong above std::exception.
 */
#include "component/failure_translation.h"

#include <exception>

#include "component/identity.h"
#include "component/visitor_messages.h"
#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "pagehost/page_objects.h"
#include "store/store_errors.h"

namespace vorel::component {
namespace {

// Answers kException whatever the reason, which goes into `scode`. A caller that passes no `excep`
// still learns that the call failed.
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
  } catch (const NotFoundError& e) {
    return Report(excep, com::HResult::kNotFound, e.what(), e.what());
  } catch (const store::SearchNotReady& e) {
    // The visitor gets a fixed text here, and the exception's own words go to the detail.
    return Report(excep, com::HResult::kRetry, std::string(kSearchNotReadyMessage), e.what());
  } catch (const store::RefusedValue& e) {
    return Report(excep, com::HResult::kInvalidArg, e.what(), e.what());
  } catch (const PageUnavailable& e) {
    return Report(excep, com::HResult::kRetry, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const ForbiddenError& e) {
    return Report(excep, com::HResult::kAccessDenied, e.what(), e.detail());
  } catch (const TooManyRequestsError& e) {
    const com::HResult result = Report(excep, com::HResult::kRetryLater, e.what(), e.detail());
    // Report doesn't know of the waiting time, so it is added afterwards, with its own check for
    // null.
    if (excep != nullptr) excep->retry_after_seconds = e.retry_after_seconds();
    return result;
  } catch (const PageFailure& e) {
    return Report(excep, com::HResult::kFail, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const store::StoreFailure& e) {
    return Report(excep, com::HResult::kFail, e.what(), std::string(e.what()) + " " + e.detail());
  } catch (const db::DatabaseError& e) {
    if (e.kind() == db::DatabaseError::Kind::kFull) {
      return Report(excep, com::HResult::kDiskFull, std::string(kDiskFullMessage),
                    std::string(e.what()) + " " + e.detail());
    }
    if (e.kind() == db::DatabaseError::Kind::kUnavailable) {
      return Report(excep, com::HResult::kRetry, std::string(kDatabaseUnavailableMessage),
                    std::string(e.what()) + " " + e.detail());
    }
    // Shares kRetry with the unavailable database but has its own message, as here it is a save
    // whose outcome is in doubt.
    if (e.kind() == db::DatabaseError::Kind::kUnconfirmed) {
      return Report(excep, com::HResult::kRetry, std::string(kUnconfirmedSaveMessage),
                    std::string(e.what()) + " " + e.detail());
    }
    return Report(excep, com::HResult::kFail, std::string(kDatabaseFailedMessage),
                  std::string(e.what()) + " " + e.detail());
  } catch (const HostError& e) {
    // From here down the exception's words are kept out of the description, since they weren't
    // written for visitors.
    return Report(excep, com::HResult::kFail, std::string(kPageHostFailedMessage), e.what());
  } catch (const std::exception& e) {
    return Report(excep, com::HResult::kFail, std::string(kBoardFailedMessage), e.what());
  } catch (...) {
    // Something thrown that isn't a std::exception has no text to pass on.
    return Report(excep, com::HResult::kFail, std::string(kBoardFailedMessage), "unknown failure");
  }
}

}  // namespace vorel::component
