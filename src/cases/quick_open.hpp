#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "actions/open.hpp"
#include "net/fair_seeds.hpp"
#include "net/history.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"
#include "rules/roll_motion.hpp"

namespace caseroll {

// Openings without watching every roll: Skip brings a rolling strip to its planned stop at
// once, and "Open x10" pays once for ten openings of a case, rolls them all in one go and
// offers the ten drops in a grid to keep or sell, together or one by one.
class QuickOpen final : public ControllerOf<QuickOpen> {
public:
    static constexpr int kTen = 10;

    std::string_view className() const override { return "QuickOpen"; }
    void declare(Binder& b) override;
    void start() override;
    void update() override;
    // Drops still on offer when the game ends are kept: they were paid for.
    void quit() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void Skip();
    // Ten openings of case k, confirmed (or free under the pass). Signed in, the ten roll
    // seeds are asked for first; nothing is paid or rolled until they came or the wait ended.
    void openTen(int k);
    // True from a confirmed Open x10 until its roll seeds came or the wait for them ended.
    bool waitingForSeeds() const { return seedWait_.has_value(); }
    // Also true while the ten paid openings wait for their outbox write.
    bool waitingForSeed() const override { return waitingForSeeds() || outboxWait_.has_value(); }
    void KeepAll();
    void SellAll();
    void KeepOne(int i);
    void SellOne(int i);

    // Whether the player may open case k ten times now.
    bool canOpenTen(int k) const;

    struct Drop {
        PendingOpening opening;
        int value = 0;  // what the item is worth once kept
        bool settled = false;
        // The roll seed the opening came from; empty for one on the local generator.
        std::optional<FairRoll> fair;
    };
    std::vector<Drop> drops;

    // Open x10 controls of the paid cases 1 to 3, at index case - 1.
    std::vector<ElementRef> open10;
    ElementRef skipbttn, tenpan, tenblock, tengrid, tencard, keepall, sellall;

private:
    void writeCaptions();

    // Pays and rolls the ten: opening n from rolls[n] (nonce order), or all on the local
    // generator when `rolls` is empty.
    void openTenNow(int k, const std::vector<FairRoll>& rolls);
    void waitForSeeds();
    void showDrops();
    void settle(int i, bool sold);
    void finishIfSettled();

    struct SeedWait {
        SeedRequest seeds;
        int caseNumber = 0;
    };
    std::optional<SeedWait> seedWait_;

    // Ten paid openings stand until the outbox holds them and their payment: their drops are
    // shown and their history recorded then, or, when the write failed, all is given back.
    struct OutboxWait {
        OpeningsPaid paid;
        // Each opening's history entry with its id.
        std::vector<std::pair<HistoryAction, std::string>> history;
    };
    std::optional<OutboxWait> outboxWait_;
    void waitForOutbox();
};

}  // namespace caseroll
