#pragma once

#include <string>

#include "inventory/inventory_fixture.hpp"

namespace caseroll::test {

// Presses the contract's card of the item at place i, in the selection list or the contract
// list, as a player would.
inline Status pressContractCard(Inventory& f, std::size_t i) {
    const std::string place = std::to_string(i);
    for (const char* list : {"weap-list", "contract-list"})
        for (const auto& c : f.find(list)->children())
            if (c->button && c->button->arg == place && !c->removalPending()) {
                if (!c->shownInHierarchy()) return Error{"the card of " + place + " is not shown"};
                const Button b = *c->button;
                return f.t.game->invoke(b.op, b.arg, c.get());
            }
    return Error{"no contract card shows the item at " + place};
}

}  // namespace caseroll::test
