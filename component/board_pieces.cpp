#include "component/board_pieces.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <string>
#include <string_view>

#include "pages/board_layout.h"

namespace vorel::component {
namespace {

void AppendKeyPart(std::string_view text, std::string& key) {
  const auto size = static_cast<std::uint32_t>(text.size());
  char bytes[sizeof size];
  std::memcpy(bytes, &size, sizeof size);
  key.append(bytes, sizeof bytes);
  key.append(text);
}

// A value by its kind and text: a null and an empty text are told apart.
void AppendKeyValue(const Value& value, std::string& key) {
  key.push_back(static_cast<char>(value.kind()));
  AppendKeyPart(value.ToText(), key);
}

// "card:", whether the page's first entry, then every input as its size
// and bytes but the message, the largest: its kind, size and hash. The card
// shows the message as it is, so a card found by its key is checked
// against the message itself (CardShows) instead of the key holding a copy.
std::string CardKey(const store::MessageRow& row, std::string_view message,
                    const pages::ReplyCardSettings& reply_card, const pages::CardState& state) {
  std::string key = "card:";
  key.reserve(256);
  key.push_back(state.row_counter == 0 ? 'f' : 'n');
  AppendKeyPart(state.depth_colour, key);
  AppendKeyPart(reply_card.author_name, key);
  AppendKeyPart(reply_card.mail_address, key);
  for (const Value* value : {&row.id, &row.name, &row.mail, &row.topic, &row.order1, &row.order2,
                             &row.order3, &row.adddate, &row.line, &row.exper, &row.pro,
                             &row.icq}) {
    AppendKeyValue(*value, key);
  }
  key.push_back(static_cast<char>(row.message.kind()));
  AppendKeyPart(std::to_string(message.size()) + ":" +
                    std::to_string(std::hash<std::string_view>()(message)),
                key);
  return key;
}

// Whether `card` shows `message` where it showed its own: at `place`, the
// first place its message stood in it. Cards of equal keys differ at most
// in a message of the same size, which stands at the same place in both.
bool CardShows(const std::string& card, const std::string& place, std::string_view message) {
  const std::size_t at = std::stoul(place);
  return at <= card.size() && std::string_view(card).substr(at, message.size()) == message;
}

SharedText Kept(std::string key, std::vector<SharedText> texts, KeptMemory& memory) {
  SharedText first = texts.front();
  KeptMemory::Parts parts;
  parts.texts = std::move(texts);
  memory.Keep(std::move(key), std::move(parts));
  return first;
}

}  // namespace

SharedText KeptCard(const store::MessageRow& row, const pages::ReplyCardSettings& reply_card,
                    pages::CardState& state, KeptMemory& memory) {
  const std::string message = row.message.ToText();
  std::string key = CardKey(row, message, reply_card, state);
  std::array<SharedText, 2> kept;  // the card and its message's place
  const bool found = memory.Find(key, kept) && kept[0] && kept[1];
  if (found && CardShows(*kept[0], *kept[1], message)) {
    pages::MoveCardStateOn(row, state);
    return kept[0];
  }
  pages::CardState alone;
  alone.depth_colour = state.depth_colour;
  alone.row_counter = state.row_counter;
  pages::AppendCard(row, reply_card, alone);
  state.depth_colour = std::move(alone.depth_colour);
  state.row_counter = alone.row_counter;
  SharedText card = MakeSharedText(std::move(alone.listing));
  if (found) return card;  // another message of the same size and hash
  const std::size_t place = card->find(message);
  if (place == std::string::npos) return card;  // never: a card shows its message
  return Kept(std::move(key), {card, MakeSharedText(std::to_string(place))}, memory);
}

void AppendKeptJumpOptions(std::int64_t first, std::int64_t last, std::vector<SharedText>& pieces,
                           KeptMemory& memory) {
  while (first <= last) {
    const std::int64_t run_last = std::min(last, (first - 1) / kJumpRunPages * kJumpRunPages +
                                                     kJumpRunPages);
    std::string key = "jump:" + std::to_string(first) + "-" + std::to_string(run_last);
    SharedText kept;
    if (!memory.Find(key, {&kept, 1}) || !kept) {
      kept = Kept(std::move(key), {MakeSharedText(pages::PageJumpOptions(first, run_last))},
                  memory);
    }
    pieces.push_back(std::move(kept));
    first = run_last + 1;
  }
}

}  // namespace vorel::component
