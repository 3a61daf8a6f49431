#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/media/picture.hpp"

namespace caseroll {

// Pictures are looked up by name; with duplicate names the last one wins, and a miss leaves
// whatever the caller shows unchanged (hence optional).
std::optional<Picture> pictureByName(const PictureSet& set, std::string_view name);

// Which large-picture array holds an item of this catalogue id: 0-7, 8-14, 15-22, 23-33 map to
// arrays 0 to 3; any other id has none.
std::optional<int> largeArrayForId(int catalogueId);

std::optional<Picture> largeByCase(const std::array<PictureSet, 4>& weaps, int caseNumber,
                                   std::string_view name);
// Ids 0 to 33 look in their range's array; any other id takes the picture of that name from
// whichever array holds it. Never another item's picture.
std::optional<Picture> largeById(const std::array<PictureSet, 4>& weaps, int catalogueId,
                                 std::string_view name);

struct GlowPair {
    Picture up, down;
};
// The two glow pictures of a rarity type string; nothing for a type outside the six.
std::optional<GlowPair> glowFor(const PictureSet& smokes, std::string_view type);

}  // namespace caseroll
