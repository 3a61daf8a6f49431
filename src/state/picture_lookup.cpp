/*
 * Finds pictures by exact name, in one set or among four arrays picked by case number or catalogue
 * id. A miss comes back as an empty optional. Glows go from the type string to its rarity class,
 * and from there to two picture names.
 */
#include "state/picture_lookup.hpp"

#include "rules/rarity.hpp"

namespace caseroll {

std::optional<Picture> pictureByName(const PictureSet& set, std::string_view name) {
    std::optional<Picture> found;
    for (const auto& p : set)
        if (p.name == name) found = p;
    return found;
}

std::optional<int> largeArrayForId(int id) {
    if (id >= 0 && id <= 7) return 0;
    if (id >= 8 && id <= 14) return 1;
    if (id >= 15 && id <= 22) return 2;
    if (id >= 23 && id <= 33) return 3;
    return std::nullopt;
}

std::optional<Picture> largeByCase(const std::array<PictureSet, 4>& weaps, int caseNumber,
                                   std::string_view name) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (caseNumber < 0 || caseNumber > 3) return std::nullopt;
    return pictureByName(weaps[static_cast<std::size_t>(caseNumber)], name);
}

std::optional<Picture> largeById(const std::array<PictureSet, 4>& weaps, int catalogueId,
                                 std::string_view name) {
    // An id in range searches its own array only: id 10 looks in array 1, and a miss there ends
    // the search.
    if (const auto array = largeArrayForId(catalogueId))
        return pictureByName(weaps[static_cast<std::size_t>(*array)], name);
    // No range covers the id (most case items): the item's own large picture, wherever it is.
    std::optional<Picture> found;
    for (const PictureSet& set : weaps)
        if (auto p = pictureByName(set, name)) found = p;
    return found;
}

std::optional<GlowPair> glowFor(const PictureSet& smokes, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    if (!r) return std::nullopt;
    auto up = pictureByName(smokes, r->glowUp);
    auto down = pictureByName(smokes, r->glowDown);
    // Half a pair counts as a miss.
    if (!up || !down) return std::nullopt;
    return GlowPair{*up, *down};
}

}  // namespace caseroll
