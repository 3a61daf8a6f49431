#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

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

// Records every opening, purchase, contract and sale for the history on the server. Recording
// never holds up play: actions wait in a queue and are posted in small batches once the save
// posts are through, and a failed post is tried again after a pause. Each action carries its
// own id, so a batch sent twice (its answer lost) is stored once.
class HistoryRecorder final : public ControllerOf<HistoryRecorder> {
public:
    static constexpr std::size_t kBatch = 20;

    std::string_view className() const override { return "HistoryRecorder"; }
    void awake() override;
    void update() override;

    void record(const HistoryAction& action);
    // Records through the game's recorder, when there is one.
    static void recordIn(Game& game, const HistoryAction& action);
    // Actions not yet acknowledged by the server.
    std::size_t queued() const { return queue_.size(); }
    bool posting() const { return inFlight_ != nullptr; }

private:
    struct Queued {
        std::string json;  // the entry as posted
    };
    void post();
    void answered();

    std::deque<Queued> queue_;
    std::shared_ptr<HttpRequest> inFlight_;
    std::size_t inFlightCount_ = 0;
    std::string idPrefix_;
    long long next_ = 0;
    float pause_ = 0;      // seconds before the next try
    float nextPause_ = 1;  // doubles after each failure, up to 30 s
};

}  // namespace caseroll
