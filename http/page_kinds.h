// The kind of page a request asked for, as the server's figures group
// requests: one table from a page's path to its kind, so a new page is one
// row here. Pure; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vorel::http {

enum class PageKind : std::size_t {
  kBoard,
  kForm,
  kSave,
  kThread,
  kSearch,
  kFeed,
  kHealth,
  kStatic,  // a file of the site
  kOther,   // anything else: a redirect, an unknown path, an unreadable request
};
inline constexpr std::size_t kPageKinds = 9;
// The label values of PageKind, in its order.
inline constexpr std::array<std::string_view, kPageKinds> kPageKindNames{
    "board", "form", "save", "thread", "search", "feed", "health", "static", "other"};

// The kind of a request for `target` ("/sort.asp?nextrecord=30") that was
// answered with `status`: a page of the board by its path (in any case), a
// file of the site when any other path was answered 200 or 304, else other.
PageKind PageKindOf(std::string_view target, int status);

}  // namespace vorel::http
