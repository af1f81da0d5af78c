/*
 * Finds a request's kind by looking its path up in a table, and lets the status decide for paths
 * that are not there.
 */
#include "http/page_kinds.h"

#include "base/ascii_case.h"

namespace vorel::http {
namespace {

struct KindOfPath {
  std::string_view path;
  PageKind kind;
};
constexpr std::array<KindOfPath, 7> kPageKindOfPath{{
    {"/sort.asp", PageKind::kBoard},
    {"/sortinput.asp", PageKind::kForm},
    {"/sortsave.asp", PageKind::kSave},
    {"/sortthread.asp", PageKind::kThread},
    {"/sortsearch.asp", PageKind::kSearch},
    {"/feed.atom", PageKind::kFeed},
    {"/healthz", PageKind::kHealth},
}};

}  // namespace

PageKind PageKindOf(std::string_view target, int status) {
  const std::string_view path = target.substr(0, target.find('?'));
  for (const KindOfPath& row : kPageKindOfPath) {
    if (EqualsIgnoringCase(path, row.path)) return row.kind;
  }
  // Table paths have returned by now, whatever their status. A bare "/" or a target without a
  // leading slash is not counted as a file, even when answered 200.
  if (path.size() > 1 && path.front() == '/' && (status == 200 || status == 304)) {
    return PageKind::kStatic;
  }
  return PageKind::kOther;
}

}  // namespace vorel::http
