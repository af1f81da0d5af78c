/*
 * Turns a depth into a colour by reading it as an integer and using it, less one, as the index
 * into a fixed table.
 */
#include "pages/depth_colour.h"

#include <array>

namespace vorel::pages {
namespace {

constexpr std::array<std::string_view, 13> kColoursByDepth = {
    "#ffd2a4", "#ccffcc", "#ffccff", "#ffffcc", "#ccffff", "#cccccc", "#4891EA",
    "#8891EA", "#c891EA", "#f891EA", "#339966", "#739966", "#b39966",
};

}  // namespace

std::optional<std::string_view> DepthColour(const Value& order2) {
  const std::optional<std::int64_t> depth = order2.ToInteger();
  // The range is checked before the subtraction: depth 1 reads index 0 and depth 13 reads index
  // 12, the last one.
  if (!depth || *depth < 1 || *depth > static_cast<std::int64_t>(kColoursByDepth.size())) {
    return std::nullopt;
  }
  return kColoursByDepth[static_cast<std::size_t>(*depth - 1)];
}

}  // namespace vorel::pages
