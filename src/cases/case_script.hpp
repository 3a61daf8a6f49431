#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "actions/open.hpp"
#include "net/fair_seeds.hpp"
#include "platform/media/audio.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"
#include "rules/case_odds.hpp"
#include "rules/fair_draw.hpp"
#include "rules/roll_motion.hpp"
#include "rules/roll_seed.hpp"
#include "state/record.hpp"

namespace caseroll {

class Scroll;

// The case controller: draws the roll, fills the strip with it, slows it down to the stop its
// plan computed and presents the drop the draw decided there.
class CaseScript final : public ControllerOf<CaseScript> {
public:
    std::string_view className() const override { return "CaseScript"; }
    void declare(Binder& b) override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // The part of an opening that every entry point shares: strip back at its start, roll
    // state reset, a new deceleration and the cells drawn, the strip filled, and the opening
    // of the drop at the planned stop begun (counted and kept for the outbox).
    void beginRoll(int caseint, int paid = 0);
    void simulateCase();
    // Runs the roll that the strip holds now forward, without moving it, to the step where it
    // comes to rest (at the fixed logic step). beginRoll keeps the result in `plan`.
    RollPlan planRoll();
    // Where a roll of `cells` cells at `velocity` from the strip's start comes to rest, found by
    // the row's arithmetic with no cell in the strip: the same steps and the same stop as
    // planRoll.
    RollPlan planRest(int cells, float velocity);
    // The opening of case k as one roll would draw it, from the roll seed `fair` or else the
    // local generator, with its drop at the stop computed from the slowdown rate: no cell is
    // put in the strip. Nothing when the roll would rest on no cell.
    std::optional<PendingOpening> drawOpening(int caseint, const std::optional<FairRoll>& fair);
    // The drop that `plan` leads to, with what it changes; nothing when no roll is under way
    // or it rests on no cell.
    std::optional<PendingOpening> plannedOpening() const;
    // The drop of the roll under way or on display, as its draw decided it.
    const std::optional<PendingOpening>& drop() const { return drop_; }
    // Whether each rolled class's cell (purple, pink, red) marks its drop StatTrack: the cell
    // templates decide.
    StatTrackClasses statTrackClasses() const;
    // Paid or pass opening; caseBttnRew is the opening a rewarded video paid for.
    void caseBttn(int caseint);
    void caseBttnRew(int caseint);
    // An opening a quit or a crash interrupted: the drop panel shows its drop again, to keep
    // or sell, with the case count and experience as they stood when it was paid for.
    void resumeOpening(const PendingOpening& opening);
    void SaveKnife();
    void Sellknife();
    void CLoseAll();
    void Notetxt(std::string_view namemed);
    std::optional<Routine> makeRoutine(std::string_view name) override;

    RollPlan plan;
    // What makes an opening checkable: its roll seed, and the nonce, client seed and seed
    // commitment it came from.
    using FairRoll = caseroll::FairRoll;
    // Set before an opening starts, used by the next beginRoll only; without one the roll
    // draws from the local generator and is not verifiable.
    std::optional<FairRoll> nextFair;
    // The seed of the roll under way; empty for a roll on the local generator.
    std::optional<FairRoll> fairRoll;
    // True from a confirmed opening until its roll seed came or the wait for it ended, and
    // while a paid roll waits for its outbox write.
    bool waitingForSeed() const override { return seedWait_.has_value() || outboxWait_; }
    // Coins paid for the roll under way, for the history.
    int paidForRoll = 0;
    int currentCase = 0;
    bool opencase = false;
    float scrollSpeed = -25;
    float velocity = 3.0f;
    int temp = 0;
    bool wasPlayed = false;
    bool wasPlayedDrop = false;
    std::string Index;
    int sellcost = 0;
    std::string nametemp;
    ElementRef hit2;
    std::vector<WScript> ws;
    std::array<PictureSet, 4> weaps;
    PictureSet smokes;
    std::vector<AudioClip> ac;
    Vec2 fakescroll;

    // The six cell templates, at the rarity's index.
    std::vector<ElementRef> cells;
    ElementRef strip;
    ElementRef cross, leftpanblock, dropPan, finalDrop, upSmoke, downSmoke, costtxt, afterstat,
        savebttn, sellbttn, shop, blockimage;
    ElementRef Note, notetxt, casesopen, caseslist, upmenu, dropcase;
    // The drop's name and rarity, and the sell control that says what it pays.
    ElementRef dropname, droprarity, sellbttntext;
    // Whether the drop can be checked: its nonce, or that it was rolled on this device.
    ElementRef dropfair;
    // Said while an opening (single or ten) waits for its roll seed.
    ElementRef fairwaittext;
    // Shown when a wait for roll seeds begins, hidden when it ends.
    void showSeedWait(bool waiting) const { fairwaittext.setShown(waiting); }

private:
    // Keeping or selling a drop may show an interstitial and refreshes the reward controls.
    void startAdvertising();
    Scroll* mover() const;
    // The centre test's point: half the screen, in whole pixels rounded toward zero.
    Vec2 centrePoint() const;
    void play(std::size_t clip);
    void stop(Element& cell);

    // The item drawn for the strip's cell at `index` of this roll's cells.
    std::optional<PendingOpening> drawnOpening(int index) const;
    // The index among this roll's cells of a strip child: the strip's first children may be
    // an earlier roll's, left until the frame's end.
    int cellIndex(int siblingIndex) const;
    // One strip cell from its class draw a and picture draw k.
    Element* addCell(int i, int a, int k);
    // Fills the strip from the roll seed and puts the first-drawn cell where the roll stops.
    void seededRoll(const fair::Bytes32& seed);
    void openCase(int caseint, bool pay);
    // Pays and starts the roll; openCase may first wait for the roll seed.
    void openNow(int caseint, bool pay);
    void waitForSeed();
    // False while the paid opening's outbox write is under way. When that write failed, the
    // payment is given back, the opening closed and the player told; false then too.
    bool paidOpeningKept();

    // A paid roll stands until the outbox holds it and its payment.
    bool outboxWait_ = false;
    // The drop under way is one a launch offered again: it waits behind the sign-in's offer.
    bool offeredAgain_ = false;
    OpeningsPaid paid_;
    // The draws of this roll's cells, in strip order.
    std::vector<CellDraw> draws_;
    std::optional<PendingOpening> drop_;
    struct SeedWait {
        SeedRequest seeds;
        int caseNumber = 0;
        bool pay = false;
    };
    std::optional<SeedWait> seedWait_;
    Routine NoteApp();

    std::shared_ptr<AudioSource> source_;
};

}  // namespace caseroll
