// The board's paging cursor `nextrecord`: the position, counted from 1 in
// thread order, of the last entry a page shows. A page shows thirty entries;
// the first page is 30 and the board's links carry 30 x page. Page numbers
// are nextrecord / 30 in real division (45 is page 1.5). Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace vorel::pages {

inline constexpr std::int64_t kEntriesPerPage = 30;
inline constexpr std::int64_t kFirstPage = kEntriesPerPage;

inline bool IsFirstPage(std::int64_t nextrecord) { return nextrecord == kFirstPage; }

// nextrecord / 30 in the board's number form ("2", "1.5", "-0.5").
std::string PageNumberText(std::int64_t nextrecord);

// The page (1, 2, ...) the cursor shows, or 0 for a cursor between pages (45).
inline std::int64_t CurrentPage(std::int64_t nextrecord) {
  return nextrecord % kEntriesPerPage == 0 ? nextrecord / kEntriesPerPage : 0;
}

inline std::int64_t NextTarget(std::int64_t nextrecord) { return nextrecord + kEntriesPerPage; }
inline std::int64_t BackTarget(std::int64_t nextrecord) { return nextrecord - kEntriesPerPage; }

// How many entries lie before the page: the listing skips these.
inline std::int64_t EntriesBeforePage(std::int64_t nextrecord) {
  return nextrecord > kEntriesPerPage ? nextrecord - kEntriesPerPage : 0;
}

// How many pages `entry_count` entries fill: 0 for none, 1 for 30, 2 for 31.
inline std::int64_t PageCount(std::int64_t entry_count) {
  return (entry_count + kEntriesPerPage - 1) / kEntriesPerPage;
}

}  // namespace vorel::pages
