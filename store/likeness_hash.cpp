/*
 * Feeds the fields in turn into one running FNV-1a state and returns its bits as a signed number.
 * Field order, length prefixes and both constants shape the result, so changing any of them would
 * stop new hashes from matching stored ones.
 */
#include "store/likeness_hash.h"

#include <bit>

namespace vorel::store {
namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

class Fnv1a {
 public:
  void Add(std::uint64_t number) {
    // Shifting from the lowest byte up gives the same hash whatever the machine's byte order.
    for (int i = 0; i < 8; ++i) AddByte(static_cast<unsigned char>(number >> (8 * i)));
  }
  // The length first, so ("ab", "c") and ("a", "bc") differ.
  void Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(text.size()));
    for (const char c : text) AddByte(static_cast<unsigned char>(c));
  }
  std::uint64_t value() const { return hash_; }

 private:
  void AddByte(unsigned char byte) { hash_ = (hash_ ^ byte) * kPrime; }
  std::uint64_t hash_ = kOffsetBasis;
};

}  // namespace

std::int64_t LikenessHash(std::string_view name, std::string_view mail, std::string_view topic,
                          std::string_view stored_message, std::optional<std::int64_t> parent) {
  Fnv1a hash;
  hash.Add(name);
  hash.Add(mail);
  hash.Add(topic);
  hash.Add(stored_message);
  // Without this flag, no parent and parent 0 would hash alike.
  hash.Add(std::uint64_t{parent ? 1u : 0u});
  hash.Add(static_cast<std::uint64_t>(parent.value_or(0)));
  return std::bit_cast<std::int64_t>(hash.value());
}

}  // namespace vorel::store
