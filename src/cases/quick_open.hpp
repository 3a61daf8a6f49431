#pragma once

#include <vector>

#include "cases/roll_motion.hpp"
#include "platform/runtime/controller.hpp"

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
    // Ten openings of case k, paid beforehand by the confirmation (or free under the pass).
    void openTen(int k);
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
    };
    std::vector<Drop> drops;

    // Open x10 controls of the paid cases 1 to 3, at index case - 1.
    std::vector<ElementRef> open10;
    ElementRef skipbttn, tenpan, tenblock, tengrid, tencard, keepall, sellall;

private:
    void showDrops();
    void settle(int i);
    void finishIfSettled();
};

}  // namespace caseroll
