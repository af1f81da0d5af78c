/*
 * Drives one page component from creation to release and folds whatever goes wrong into a single
 * PageScriptOutcome. A failed name lookup, a raised exception and a plain failing result each take
 * their own path to that outcome. Once the object exists, the unbinding call runs even when
 * binding or the page's method failed, and the first failure is the one reported.
 */
#include "pagehost/page_script.h"

#include <array>
#include <cstdio>

#include "com/object_factory.h"
#include "pagehost/visitor_messages.h"

namespace vorel {
namespace {

std::string CodeText(com::HResult hr) {
  // "0x", eight digits and the terminator take 11 of the 16 characters.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

PageScriptOutcome Failure(std::string message, std::string detail) {
  return {PageScriptOutcome::Status::kFailure, std::move(message), std::move(detail)};
}

PageScriptOutcome FromException(const com::ExcepInfo& excep) {
  PageScriptOutcome out;
  switch (excep.scode) {
    case com::HResult::kInvalidArg:
      out.status = PageScriptOutcome::Status::kBadInput;
      break;
    case com::HResult::kNotFound:
      out.status = PageScriptOutcome::Status::kNotFound;
      break;
    case com::HResult::kAccessDenied:
      out.status = PageScriptOutcome::Status::kForbidden;
      break;
    case com::HResult::kRetryLater:
      out.status = PageScriptOutcome::Status::kTooMany;
      // The wait is copied for this code only; with the others it stays 0.
      out.retry_after_seconds = excep.retry_after_seconds;
      break;
    case com::HResult::kDiskFull:
    case com::HResult::kRetry:
      out.status = PageScriptOutcome::Status::kUnavailable;
      break;
    default:
      out.status = PageScriptOutcome::Status::kFailure;
  }
  // An exception without a description shows the visitor the general text, and the log line falls
  // back to that same text when there is no detail either.
  out.message = excep.description.empty() ? std::string(kPageFailedMessage) : excep.description;
  out.detail = excep.source + ": " + (excep.detail.empty() ? out.message : excep.detail);
  return out;
}

// Calls one argument-less member by name; kOk or the outcome of its failure.
PageScriptOutcome CallByName(com::IDispatch& object, std::string_view progid, std::string_view name,
                             std::span<com::Variant> args) {
  std::array<std::string_view, 1> names{name};
  std::array<com::DispId, 1> ids{com::DispId::kUnknown};
  if (com::Failed(object.GetIDsOfNames(names, ids))) {
    return Failure(std::string(kNoSuchPageMethodMessage),
                   std::string(progid) + " has no method " + std::string(name));
  }
  com::ExcepInfo excep;
  const com::HResult hr = object.Invoke(ids[0], com::InvokeKind::kMethod, args, nullptr, &excep);
  // Tested ahead of the general failure, because this result is the one whose reason lies in
  // excep.
  if (hr == com::HResult::kException) return FromException(excep);
  if (com::Failed(hr)) {
    return Failure(std::string(kPageFailedMessage),
                   std::string(progid) + "." + std::string(name) + " failed with " + CodeText(hr));
  }
  return {};
}

}  // namespace

PageScriptOutcome RunPageScript(std::string_view progid, std::string_view method,
                                IScriptingContext& context) {
  com::ComPtr<com::IDispatch> object;
  if (com::HResult hr = com::CreateObject(progid, &object); com::Failed(hr)) {
    return Failure(std::string(kComponentUnavailableMessage),
                   "creating " + std::string(progid) + " failed with " + CodeText(hr));
  }
  // The host binds the object to its page, passing the context by reference.
  com::Variant passed(com::ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(&context)));
  // The argument refers to passed rather than holding the context itself, so passed has to outlive
  // the call.
  std::array<com::Variant, 1> start_args{com::Variant::ByRef(&passed)};
  PageScriptOutcome outcome = CallByName(*object, progid, "OnStartPage", start_args);
  if (outcome.status == PageScriptOutcome::Status::kOk) {
    outcome = CallByName(*object, progid, method, {});
  }
  PageScriptOutcome ended = CallByName(*object, progid, "OnEndPage", {});
  // A failure while unbinding counts only if all before it went well; otherwise it would hide the
  // earlier cause.
  if (outcome.status == PageScriptOutcome::Status::kOk) outcome = std::move(ended);
  // Released ahead of passed; left to the end of the scope, locals go in reverse order and passed
  // would go first.
  object.Reset();
  return outcome;
}

}  // namespace vorel
