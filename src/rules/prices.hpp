#pragma once

#include <vector>

#include "rules/items.hpp"

namespace caseroll {

// What opening case `number` costs, as data/cases.json sets it; 0 for a case there is not.
int casePrice(const std::vector<CaseData>& cases, int number);

}  // namespace caseroll
