// The experience level and star count a poster's entry count earns: level 0
// below 10 entries, then the count divided by 10 rounded up (10 gives 1, 11
// already 2); stars are the count's remainder by 10. Used by the cards and
// the ranking panel alike. Pure functions.
#pragma once

#include <cstdint>

namespace vorel::store {

std::int64_t ExperienceLevel(std::int64_t exper);
std::int64_t StarCount(std::int64_t exper);

}  // namespace vorel::store
