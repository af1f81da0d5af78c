// The one place where the component's exceptions, and the store's under
// it, become the result codes of its interface: a visitor's bad input or a
// value the store refuses becomes kInvalidArg, a request for what is not there kNotFound, a refusal of the visitor
// kAccessDenied, asking too often kRetryLater (with the seconds to wait), a
// database with no room left kDiskFull, a page or a database unavailable
// for now and a save the database did not confirm kRetry, everything else
// (the store's own failures among it) kFail, each inside kException with an
// ExcepInfo whose description is safe to show and whose detail is for the
// log.
#pragma once

#include <functional>

#include "com/dispatch.h"

namespace vorel::component {

com::HResult RunTranslatingFailures(const std::function<void()>& body, com::ExcepInfo* excep);

}  // namespace vorel::component
