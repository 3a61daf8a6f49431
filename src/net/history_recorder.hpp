#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/history.hpp"
#include "net/outbox.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

// Records every opening, purchase, contract and sale for the history on the server. Recording
// never holds up play: actions wait in a queue and are posted in small batches once the save
// posts are through, and a failed post is tried again after a pause. Each action carries its
// own id, so a batch sent twice (its answer lost) is stored once. The queue is kept in the
// user's data folder, so actions not yet posted when the game ends are posted after the next
// launch, each only for the account it was recorded under.
//
// The record and the queue are two files: an action goes into the outbox first, in the write
// of the change it records, and into the queue only once that write is done. The outbox
// carries it until the queue holds it on disk, and a launch takes from the outbox every action
// the queue lacks, so a crash between the two writes loses no action and invents none.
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
    std::size_t queued() const;
    bool posting() const { return inFlight_ != nullptr; }
    // Actions the outbox still carries, waiting for the queue to hold them on disk.
    bool carrying() const { return !carried_.empty(); }
    // The actions the outbox must carry, for its next write; each one counts as written from
    // then on.
    std::vector<KeptAction> carriedByOutbox();

private:
    struct Queued {
        std::string json;     // the entry as posted
        std::string account;  // who it was recorded for; empty: not signed in yet
    };
    // An action the outbox carries, from its recording until the queue holds it on disk.
    struct Carried {
        Queued action;
        enum class Stage { Unwritten, Writing, Queued } stage = Stage::Unwritten;
    };
    void post();
    void answered();
    void load();
    void keep();
    // Moves carried actions on as the outbox's and the queue's writes end.
    void settle();
    // Takes from the outbox the actions a crash kept out of the queue.
    void restoreFromOutbox();
    bool holds(const std::string& idKey) const;

    std::deque<Queued> queue_;
    std::vector<Carried> carried_;
    // What the player is told of a damaged queue found at the start.
    std::string damageNotice_;
    std::shared_ptr<HttpRequest> inFlight_;
    // Where the batch in flight lies in the queue; only appends happen meanwhile.
    std::vector<std::size_t> inFlightAt_;
    float pause_ = 0;      // seconds before the next try
    float nextPause_ = 1;  // doubles after each failure, up to 30 s
};

}  // namespace caseroll
