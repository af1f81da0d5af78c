// The card step of the board page: appends one entry's card to the page's
// listing text. A thread's first entry (depth 0) opens the thread's table
// with a starter card, closing the previous thread's table first unless it
// is the page's first entry; every other entry adds a reply card in its
// depth's colour. Pure: works on the row and the state it is handed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/message_row.h"

namespace vorel::pages {

// The two fixed texts of a reply card's send-to-a-friend form, written as given.
struct ReplyCardSettings {
  std::string author_name;
  std::string mail_address;
};

// The page state the card step reads and changes, for one board page.
struct CardState {
  std::string listing;           // the cards so far; only appended to
  std::string depth_colour;      // the last depth colour an entry of the page set
  std::int64_t row_counter = 0;  // entries of the page seen so far
};

// Appends the thread separator (when due), `before_card` and the entry's
// card to `state.listing`, and moves the depth colour and the row counter on.
void AppendCard(const store::MessageRow& row, const ReplyCardSettings& reply_card,
                CardState& state, std::string_view before_card = {});

// Moves the depth colour and the row counter on as AppendCard does, without
// the card: what AppendCard appends for a row depends only on the row, the
// settings, `before_card`, `state.depth_colour` and whether
// `state.row_counter` is 0.
void MoveCardStateOn(const store::MessageRow& row, CardState& state);

}  // namespace vorel::pages
