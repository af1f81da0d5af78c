// What each of the site's page scripts does: create the component by its
// programmatic identifier, let the host bind it to the page (OnStartPage
// with the scripting context), call one method by name, unbind (OnEndPage)
// and release it. Runs on the calling thread; shares nothing between calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pagehost/page_objects.h"

namespace vorel {

struct PageScriptOutcome {
  // kUnavailable: the page could not be made for now (the disk is full,
  // the database does not answer). kForbidden: the page refuses this
  // visitor. kTooMany: the visitor asked too often and may try again after
  // `retry_after_seconds`.
  // kNotFound: the request names nothing the page holds.
  enum class Status { kOk, kBadInput, kNotFound, kForbidden, kTooMany, kUnavailable, kFailure };
  Status status = Status::kOk;
  std::string message;  // for the visitor: plain words, unescaped
  std::string detail;   // for the operator's log
  std::int64_t retry_after_seconds = 0;
};

// Runs `<progid>.<method>` for the page whose objects `context` holds.
PageScriptOutcome RunPageScript(std::string_view progid, std::string_view method,
                                IScriptingContext& context);

}  // namespace vorel
