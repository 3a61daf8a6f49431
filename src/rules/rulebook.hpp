#pragma once

#include <vector>

#include "rules/contract_table.hpp"
#include "rules/items.hpp"
#include "rules/shop_pages.hpp"

namespace caseroll {

// What the rules read from data/: the catalogue, the cases, the contract's columns and the
// shop's pages. Every price, pool and table a player meets comes from here.
struct Rulebook {
    std::vector<Knifes> catalogue;
    std::vector<CaseData> cases;
    ContractTable contract;
    ShopPages shopPages;
};

}  // namespace caseroll
