/*
 * Integer division and remainder turn a count into level and stars: 25 gives 3 and 5.
 */
#include "store/experience.h"

namespace vorel::store {

std::int64_t ExperienceLevel(std::int64_t exper) {
  if (exper < 10) return 0;
  if (exper % 10 == 0) return exper / 10;
  return exper / 10 + 1;
}

std::int64_t StarCount(std::int64_t exper) { return exper % 10; }

}  // namespace vorel::store
