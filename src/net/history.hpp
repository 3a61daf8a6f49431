#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;

// What lets an action's draw be recomputed once its server seed is revealed.
struct FairTag {
    std::uint64_t nonce = 0;
    std::string clientSeed, seedHash;
    // A contract's draw also depends on the ten items given: their rarity, with "*" after it
    // for StatTrack ones. Empty for openings.
    std::string column;
};

// One action for the player's history on the server.
struct HistoryAction {
    std::string kind;  // "open", "buy", "contract" or "sale"
    int caseNumber = -1;
    std::string sprite, name, rarity;
    bool stattrack = false;
    long long paid = 0;   // coins paid
    long long value = 0;  // the item's value, or the coins a sale brought
    // Set for a draw made from a server roll seed; an action without one is not verifiable.
    std::optional<FairTag> fair;
};

// Where every action for the history goes: the recorder listens, queues and posts it.
class History {
public:
    History();
    // `id` is given for an opening, whose id is kept with it in the outbox so that one offered
    // again is stored once; left empty, the action gets a new one.
    void record(const HistoryAction& action, const std::string& id = {}) {
        recorded.emit(action, id);
    }
    // An id for an action, unique across runs and devices.
    std::string newId();

    Signal<const HistoryAction&, const std::string&> recorded;

private:
    std::string prefix_;
    long long next_ = 0;
};

// The history of the game; every built game has one.
History& history(Game& game);

}  // namespace caseroll
