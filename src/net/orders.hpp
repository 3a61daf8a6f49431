#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace caseroll {

class Game;

// The store orders of this run: which were granted (or found consumed already), which are
// being checked with the store, and which the next save must name so that the server consumes
// them with the record that carries their grant. Each order is granted once.
class Orders {
public:
    bool granted(std::string_view order) const { return granted_.contains(order); }
    bool checking(std::string_view order) const { return checking_.contains(order); }
    void startChecking(const std::string& order) { checking_.insert(order); }
    void endChecking(const std::string& order) { checking_.erase(order); }
    // The order's grant is given now: the next save names it.
    void grant(const std::string& order);
    // The order was granted by an earlier save the server stored: it grants nothing again.
    void consumed(const std::string& order) { granted_.insert(order); }

    // The orders granted since the last stored save: the next save names them.
    const std::vector<std::string>& toSave() const { return unsaved_; }
    // A save naming `orders` was stored: the server has consumed them.
    void saved(const std::vector<std::string>& orders);
    // Orders granted by a record of an earlier run that is being posted again.
    void adopt(const std::vector<std::string>& orders);
    // The record granting `orders` was set aside unsaved: they are named no more and stay
    // open at the store, which delivers them again at the next launch.
    void dropped(const std::vector<std::string>& orders);

private:
    std::set<std::string, std::less<>> granted_, checking_;
    std::vector<std::string> unsaved_;
};

// The store orders of the game; every built game has them.
Orders& orders(Game& game);

}  // namespace caseroll
