/*
 * Looks up catalogue entries by full scans that don't stop at a match, so later duplicates win;
 * results point into the caller's vector.
 */
#include "rules/items.hpp"

namespace caseroll {

const Knifes* catalogueBySprite(const std::vector<Knifes>& catalogue, std::string_view sprite) {
    const Knifes* found = nullptr;
    for (const auto& k : catalogue)
        if (k.SpriteName == sprite) found = &k;
    return found;
}

const Knifes* catalogueById(const std::vector<Knifes>& catalogue, int id) {
    const Knifes* found = nullptr;
    for (const auto& k : catalogue)
        if (k.knifeID == id) found = &k;
    return found;
}

}  // namespace caseroll
