// The pieces a board page is assembled from that outlive a table version,
// kept apart in the process's kept memory (base/kept_memory.h): each entry's
// card by everything it shows, and the page-jump list's options in runs of
// kJumpRunPages pages by their first and last page. A page of any version
// (or a thread's page) takes the same pieces; only what differs is made.
// Thread-safe; the texts are the platform's (MakeSharedText).
#pragma once

#include <cstdint>
#include <vector>

#include "base/kept_memory.h"
#include "base/shared_text.h"
#include "pages/message_card.h"
#include "store/message_row.h"

namespace vorel::component {

// Pages whose options one kept run of the page-jump list holds.
inline constexpr std::int64_t kJumpRunPages = 1024;

// The card pages::AppendCard appends for `row` (as shown: a hidden entry's
// placeholder row) with `state` as it stands, kept by the row's values, the
// settings, the depth colour and whether it is the page's first entry, so
// a changed row (its poster's count among its values) is a new card. Moves
// `state` on as AppendCard does; its listing is left as it is.
SharedText KeptCard(const store::MessageRow& row, const pages::ReplyCardSettings& reply_card,
                    pages::CardState& state, KeptMemory& memory = KeptMemory::Process());

// Appends pages::PageJumpOptions(first, last) as kept runs: one piece per
// run of kJumpRunPages pages (1-1024, 1025-2048, ...) the range meets, each
// holding the range's part of it. Nothing when `last` < `first`.
void AppendKeptJumpOptions(std::int64_t first, std::int64_t last, std::vector<SharedText>& pieces,
                           KeptMemory& memory = KeptMemory::Process());

}  // namespace vorel::component
