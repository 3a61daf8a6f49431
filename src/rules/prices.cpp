/*
 * Looks up a case's price; the first entry with the number wins.
 */
#include "rules/prices.hpp"

namespace caseroll {

int casePrice(const std::vector<CaseData>& cases, int number) {
    for (const CaseData& c : cases)
        if (c.number == number) return c.price;
    return 0;
}

}  // namespace caseroll
