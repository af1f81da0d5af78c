/*
 * Keeps shared texts under string keys within a byte budget, letting the least recently used
 * entries go when room is needed. A text is charged to one entry, its owner; other entries holding
 * it are linked as its users and go when the owner goes. Keep works out a charge, evicts until it
 * fits, and only then links and counts the entry; Find moves what it finds to the front of the
 * order. The private helpers don't lock, so their callers must hold the mutex.
 */
#include "base/kept_memory.h"

#include <algorithm>
#include <utility>

namespace vorel {

// The links are raw pointers kept in both directions: if B is in A's users, A is in B's owners.
// Remove has to keep the two sides in step, or an entry would point at a freed one.
struct KeptMemory::Entry {
  std::string key;
  Parts parts;
  std::vector<const std::string*> owned;  // its texts in owner_of_
  std::size_t charge = 0;
  std::vector<Entry*> users;   // entries holding texts it owns
  std::vector<Entry*> owners;  // entries owning texts it holds
  // An index into limits_, which may reallocate as it grows; an entry counts towards one limit at
  // most.
  std::optional<std::size_t> limit;
  std::list<Entry*>::iterator place;  // in order_
  bool gone = false;
};

KeptMemory& KeptMemory::Process() {
  static KeptMemory* memory = new KeptMemory;  // lives as long as the process
  return *memory;
}

KeptMemory::KeptMemory(std::size_t budget_bytes) : budget_(budget_bytes) {}

// Defined here because destroying the map's unique_ptrs needs Entry to be a complete type.
KeptMemory::~KeptMemory() = default;

bool KeptMemory::Find(std::string_view key, std::span<SharedText> texts,
                      std::shared_ptr<const void>* extra) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(key);
  KindFigures& kind = FiguresOf(key);
  if (it == entries_.end()) {
    ++kind.misses;
    return false;
  }
  ++kind.hits;
  Entry& entry = *it->second;
  // Splicing moves the list node itself, so entry.place stays valid.
  order_.splice(order_.begin(), order_, entry.place);
  const std::vector<SharedText>& own = entry.parts.texts;
  std::copy_n(own.begin(), std::min(own.size(), texts.size()), texts.begin());
  if (extra != nullptr) *extra = entry.parts.extra;
  return true;
}

bool KeptMemory::Find(std::string_view key, std::vector<SharedText>& texts) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  Entry& entry = *it->second;
  order_.splice(order_.begin(), order_, entry.place);
  texts = entry.parts.texts;
  return true;
}

bool KeptMemory::Keep(std::string key, Parts parts) {
  auto entry = std::make_unique<Entry>();
  entry->key = std::move(key);
  entry->parts = std::move(parts);
  Gone gone;  // declared before the lock: what goes is freed after it is let go
  std::lock_guard lock(mu_);
  if (entries_.contains(entry->key)) return false;
  // The entries owning the texts this one uses, and theirs, stay: letting
  // one go would make its texts this entry's to be charged for.
  const std::vector<Entry*> kept = OwnersOf(*entry);
  // A dry run: nothing is linked yet, so a refusal has nothing to undo.
  const std::size_t charge = Settle(*entry, false);
  std::size_t kept_charge = 0;
  for (const Entry* owner : kept) kept_charge += owner->charge;
  // Refuses before evicting anything. With a budget of 300000, a page of 200000 bytes and a file
  // charged as much for it can never fit together.
  if (charge + kept_charge > budget_) return false;
  for (std::size_t i = 0; i < limits_.size(); ++i) {
    if (!entry->key.starts_with(limits_[i].prefix)) continue;
    entry->limit = i;
    while (limits_[i].entries >= limits_[i].max_entries) {
      if (!RemoveOldest(entry->limit, kept, gone)) return false;
    }
    break;
  }
  // Evicting can't change the charge, since the owners of the texts used are spared. Once only
  // they are left, the check above ensures that the new entry fits.
  while (bytes_ + charge > budget_) {
    if (!RemoveOldest(std::nullopt, kept, gone)) return false;
  }
  const std::size_t settled = Settle(*entry, true);
  bytes_ += settled;
  FiguresOf(entry->key).bytes += settled;
  if (entry->limit) ++limits_[*entry->limit].entries;
  order_.push_front(entry.get());
  entry->place = order_.begin();
  // Taken before the entry is moved from. The view stays good because the key lives in the
  // heap-allocated Entry, which doesn't move with its unique_ptr.
  const std::string_view stored_key = entry->key;
  entries_.emplace(stored_key, std::move(entry));
  return true;
}

std::vector<KeptMemory::Entry*> KeptMemory::OwnersOf(const Entry& entry) const {
  std::vector<Entry*> owners;
  const auto add = [&](Entry* owner) {
    if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end()) {
      owners.push_back(owner);
    }
  };
  for (const SharedText& text : entry.parts.texts) {
    if (text) add(OwnerOf(text.get()));
  }
  for (const SharedText& text : entry.parts.uses) {
    if (text) add(OwnerOf(text.get()));
  }
  // The list grows while it is walked, hence the index. For a file of a gzip form it finds the
  // gzip entry first, then the page that entry uses.
  for (std::size_t i = 0; i < owners.size(); ++i) {
    for (Entry* owner : owners[i]->owners) add(owner);
  }
  return owners;
}

// Works out what `entry` is charged as things stand: its key and extra, and
// each distinct text that no other entry owns, by the storage it holds. With `link`, takes
// ownership of those texts and becomes a user of the entries owning the others.
std::size_t KeptMemory::Settle(Entry& entry, bool link) {
  std::size_t charge = entry.key.size() + kEntryOverheadBytes + entry.parts.extra_bytes;
  std::vector<const std::string*> seen;
  const auto settle = [&](const SharedText& text) {
    // A text listed twice is charged once. This also stops an entry from meeting itself as owner
    // after linking a text it repeats.
    if (!text || std::find(seen.begin(), seen.end(), text.get()) != seen.end()) return;
    seen.push_back(text.get());
    if (Entry* owner = OwnerOf(text.get())) {
      if (link &&
          std::find(entry.owners.begin(), entry.owners.end(), owner) == entry.owners.end()) {
        entry.owners.push_back(owner);
        owner->users.push_back(&entry);
      }
      return;
    }
    charge += text->capacity();
    if (link) {
      owner_of_.emplace(text.get(), &entry);
      entry.owned.push_back(text.get());
    }
  };
  for (const SharedText& text : entry.parts.texts) settle(text);
  for (const SharedText& text : entry.parts.uses) settle(text);
  if (link) entry.charge = charge;
  return charge;
}

KeptMemory::Entry* KeptMemory::OwnerOf(const std::string* text) const {
  const auto it = owner_of_.find(text);
  return it == owner_of_.end() ? nullptr : it->second;
}

// Works through a list of entries to go, so users of users follow. An entry reached through two
// owners may be listed twice; its gone flag makes the second visit do nothing.
void KeptMemory::Remove(Entry& first, Gone& gone) {
  std::vector<Entry*> going{&first};
  while (!going.empty()) {
    Entry& entry = *going.back();
    going.pop_back();
    if (entry.gone) continue;
    entry.gone = true;
    for (Entry* user : entry.users) {
      if (!user->gone) going.push_back(user);
    }
    // Owners that stay must forget this entry, or a later removal would follow a dangling pointer.
    for (Entry* owner : entry.owners) {
      if (!owner->gone) std::erase(owner->users, &entry);
    }
    // The map is keyed by address, which a new string could reuse once this text is freed.
    for (const std::string* text : entry.owned) owner_of_.erase(text);
    bytes_ -= entry.charge;
    FiguresOf(entry.key).bytes -= entry.charge;
    if (entry.limit) --limits_[*entry.limit].entries;
    order_.erase(entry.place);
    const auto it = entries_.find(entry.key);
    // Moved out before the erase, so the key that the map node views is still alive.
    gone.push_back(std::move(it->second));
    entries_.erase(it);
  }
}

bool KeptMemory::RemoveOldest(std::optional<std::size_t> limit, const std::vector<Entry*>& kept,
                              Gone& gone) {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    Entry& entry = **it;
    if (limit && entry.limit != limit) continue;
    if (std::find(kept.begin(), kept.end(), &entry) != kept.end()) continue;
    const std::size_t before = gone.size();
    Remove(entry, gone);
    // Counts the users that went along too: a page evicted with its gzip form adds one to each
    // kind.
    for (std::size_t i = before; i < gone.size(); ++i) ++FiguresOf(gone[i]->key).evictions;
    return true;
  }
  return false;
}

void KeptMemory::LimitEntries(std::string prefix, std::size_t max_entries) {
  Gone gone;
  std::lock_guard lock(mu_);
  std::size_t index = 0;
  while (index < limits_.size() && limits_[index].prefix != prefix) ++index;
  if (index == limits_.size()) {
    limits_.push_back({std::move(prefix), max_entries, 0});
    // Entries kept before the limit was set count as well, unless an earlier limit already has
    // them.
    for (Entry* entry : order_) {
      if (entry->limit || !entry->key.starts_with(limits_[index].prefix)) continue;
      entry->limit = index;
      ++limits_[index].entries;
    }
  }
  limits_[index].max_entries = max_entries;
  while (limits_[index].entries > max_entries && RemoveOldest(index, {}, gone)) {
  }
}

void KeptMemory::SetBudget(std::size_t bytes) {
  Gone gone;
  std::lock_guard lock(mu_);
  budget_ = bytes;
  while (bytes_ > budget_ && RemoveOldest(std::nullopt, {}, gone)) {
  }
}

void KeptMemory::Clear() {
  Gone gone;
  std::lock_guard lock(mu_);
  while (!order_.empty()) Remove(*order_.back(), gone);
}

std::size_t KeptMemory::budget() const {
  std::lock_guard lock(mu_);
  return budget_;
}

std::size_t KeptMemory::kept_bytes() const {
  std::lock_guard lock(mu_);
  return bytes_;
}

std::size_t KeptMemory::entry_count() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

KeptMemory::KindFigures& KeptMemory::FiguresOf(std::string_view key) {
  // Without a colon, find gives npos and the whole key is the kind; "gzip:lone:5" gives "gzip". A
  // new kind is added on first sight, which may invalidate references returned earlier.
  const std::string_view kind = key.substr(0, key.find(':'));
  for (KindFigures& figures : kinds_) {
    if (figures.kind == kind) return figures;
  }
  kinds_.push_back({.kind = std::string(kind)});
  return kinds_.back();
}

std::vector<KeptMemory::KindFigures> KeptMemory::figures() const {
  std::lock_guard lock(mu_);
  return kinds_;
}

}  // namespace vorel
