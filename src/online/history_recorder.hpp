#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/history.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

// Records every opening, purchase, contract and sale for the history on the server. Recording
// never holds up play: actions wait in a queue and are posted in small batches once the save
// posts are through, and a failed post is tried again after a pause. Each action carries its
// own id, so a batch sent twice (its answer lost) is stored once. The queue is kept in the
// user's data folder, so actions not yet posted when the game ends are posted after the next
// launch, each only for the account it was recorded under.
class HistoryRecorder final : public ControllerOf<HistoryRecorder> {
public:
    static constexpr std::size_t kBatch = 20;
    // A queue kept for accounts that never come back stops growing here; the oldest go first.
    static constexpr std::size_t kMostKept = 5000;

    std::string_view className() const override { return "HistoryRecorder"; }
    void awake() override;
    void update() override;

    // Queues an action recorded through the game's history, under `id` when one is given.
    void record(const HistoryAction& action, const std::string& id = {});
    // Actions not yet acknowledged by the server.
    std::size_t queued() const { return queue_.size(); }
    bool posting() const { return inFlight_ != nullptr; }

private:
    struct Queued {
        std::string json;     // the entry as posted
        std::string account;  // who it was recorded for; empty: not signed in yet
    };
    void post();
    void answered();
    void load();
    void keep();

    std::deque<Queued> queue_;
    std::shared_ptr<HttpRequest> inFlight_;
    // Where the batch in flight lies in the queue; only appends happen meanwhile.
    std::vector<std::size_t> inFlightAt_;
    float pause_ = 0;      // seconds before the next try
    float nextPause_ = 1;  // doubles after each failure, up to 30 s
};

}  // namespace caseroll
