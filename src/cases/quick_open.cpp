/*
 * Opens ten cases in one go, and lets a single roll be skipped to its planned stop. openTen first
 * asks for roll seeds; openTenNow then pays, draws the drops without filling a strip, and either
 * shows them at once or holds them until the payment's outbox write is settled. update drives both
 * waits, so seedWait_ and outboxWait_ carry an opening from one frame to the next. The results
 * stay in drops until every one is kept or sold, and quitting keeps those still undecided.
 */
#include "cases/quick_open.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include "actions/keep.hpp"
#include "actions/sell.hpp"
#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/scroll.hpp"
#include "net/history.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "rules/prices.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

void setCaption(Game& g, std::string_view element, std::string_view key) {
    if (Element* e = g.scene().findByName(element); e && e->label) e->label->text = text(g, key);
}

Picture smallPicture(const std::string& sprite) {
    return Picture{sprite, "Sprites/" + sprite};
}

// Carries the sellcost fixed in the opening, the same number the card shows, rather than one
// worked out again when the drop is sold.
SoldDrop soldDrop(const PendingOpening& o) {
    return {o.sprite, o.name, o.rarity, o.stattrack, o.sellcost};
}

}  // namespace

void QuickOpen::declare(Binder& b) {
    b.refs("open10", open10);
    for (auto [field, ref] : {std::pair{"skipbttn", &skipbttn},
                              {"tenpan", &tenpan},
                              {"tenblock", &tenblock},
                              {"tengrid", &tengrid},
                              {"tencard", &tencard},
                              {"keepall", &keepall},
                              {"sellall", &sellall}})
        b.ref(field, *ref);
}

void QuickOpen::start() {
    Game& g = game();
    // Everything starts hidden: update shows the skip and x10 controls once their conditions hold,
    // and showDrops shows the panel.
    skipbttn.hide();
    tenpan.hide();
    tenblock.hide();
    for (const auto& e : open10) e.hide();
    writeCaptions();
    // The callback captures this, so the connection is tied to the controller's lifetime and must
    // not outlast it.
    languageSwitch(g).changed.connect(lifetime(), [this] { writeCaptions(); });
}

// The captions hold numbers, so no caption row finds them again after a language switch.
void QuickOpen::writeCaptions() {
    Game& g = game();
    setCaption(g, "skipbttntext", msg::BtnSkip);
    setCaption(g, "keepalltext", msg::KeepAll);
    setCaption(g, "sellalltext", msg::SellAll);
    // The price of ten stands on the control, whether or not the balance pays it.
    for (std::size_t i = 0; i < open10.size(); ++i) {
        // open10 counts from 0 and cases from 1, so index 0 belongs to case 1 and its text is
        // open10_1text. 10LL widens the product: a price of 300000000 gives 3000000000, more than
        // a 32-bit int holds.
        const std::string name = "open10_" + std::to_string(i + 1) + "text";
        const int price = casePrice(g.data().cases, static_cast<int>(i) + 1);
        if (Element* caption = g.scene().findByName(name); caption && caption->label)
            caption->label->text = text(g, msg::BtnOpen10) + "\n" + std::to_string(10LL * price);
        // The twelve-hour pass shows this one instead: under it the ten cost nothing.
        const std::string free = "open10_" + std::to_string(i + 1) + "free";
        if (Element* caption = g.scene().findByName(free); caption && caption->label)
            caption->label->text = text(g, msg::BtnOpen10) + "\n" + text(g, msg::ForFree);
    }
}

bool QuickOpen::canOpenTen(int k) const {
    const PreferenceStore& prefs = game().prefs();
    const int price = casePrice(game().data().cases, k);
    // A price of 0 means the case cannot be opened, under the pass too, so this test comes before
    // the pass is looked at.
    if (price == 0) return false;
    // The pass needs no coins. Otherwise the balance must cover all ten: at a price of 250, 2500
    // coins are enough and 2499 are not.
    return prefs.getInt(keys::Free) == 1 ||
           static_cast<long long>(prefs.getInt(keys::Coins)) >= 10LL * price;
}

void QuickOpen::update() {
    if (outboxWait_) waitForOutbox();
    if (seedWait_) {
        // No opening of any kind starts while the ten wait for their seeds.
        if (casechoose* chooser = game().slot<casechoose>().get()) chooser->showOpenControls(false);
        waitForSeeds();
    }
    const CaseScript* cs = game().slot<CaseScript>().get();
    // The same conditions as in Skip, and the two must change together, or the control would show
    // when pressing it does nothing. A plan.cell below 0 means there is no planned cell to jump
    // to.
    skipbttn.setShown(cs && cs->opencase && !cs->wasPlayedDrop && cs->plan.cell >= 0);
    // The x10 control follows its case's open control; a balance too low for ten is told when
    // it is pressed.
    const casechoose* chooser = game().slot<casechoose>().get();
    for (std::size_t i = 0; i < open10.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // opencasesbut is indexed by the case number itself while open10 is one lower, so index 2
        // here is read against entry 3 there. The size test covers a shorter list.
        const bool openShown = chooser &&
                               static_cast<std::size_t>(k) < chooser->opencasesbut.size() &&
                               chooser->opencasesbut[static_cast<std::size_t>(k)].shown();
        open10[i].setShown(openShown && casePrice(game().data().cases, k) > 0);
    }
}

// A ten that still waits for its seeds needs nothing here, because payment is taken only in
// openTenNow.
void QuickOpen::quit() {
    // Paid and kept at once: the record of the keep carries payment and drops together.
    if (outboxWait_) {
        // These entries were held back until the payment's write was settled; no later update will
        // come to record them.
        for (const auto& [a, id] : outboxWait_->history) history(game()).record(a, id);
        outboxWait_.reset();
    }
    if (!drops.empty()) KeepAll();
}

void QuickOpen::Skip() {
    CaseScript* cs = game().slot<CaseScript>().get();
    if (!cs || !cs->opencase || cs->wasPlayedDrop || cs->plan.cell < 0) return;
    Element* row = cs->strip.get();
    if (!row) return;
    // The plan is where the watched roll would rest; the next step finds the same cell there.
    row->setPosition({cs->plan.stripX, row->position().y});
    // Any speed left over would carry the strip on past the stop it was just placed at.
    cs->scrollSpeed = 0;
}

void QuickOpen::openTen(int k) {
    Game& g = game();
    const CaseScript* cs = g.slot<CaseScript>().get();
    if (!cs || cs->opencase || cs->waitingForSeed() || seedWait_ ||
        casePrice(g.data().cases, k) == 0)
        return;
    // Once a seed request has started, the ten are finished by waitForSeeds in a later update.
    // Without one they open at once with an empty seed list, which makes them draw from the local
    // generator.
    if (auto seeds = SeedRequest::start(g, kTen)) {
        if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(false);
        for (const auto& e : open10) e.hide();
        seedWait_ = SeedWait{std::move(*seeds), k};
        cs->showSeedWait(true);
        return;
    }
    openTenNow(k, {});
}

void QuickOpen::waitForSeeds() {
    auto rolls =
        seedWait_->seeds.poll(game(), "these ten openings roll locally and are not verifiable");
    // Nothing comes back until the wait is over. An empty list is a different answer: the ten
    // still open, by local draws.
    if (!rolls) return;
    // The wait is moved out and cleared before openTenNow runs, so the next update does not poll
    // it again and the case number survives the reset.
    const SeedWait w = std::move(*seedWait_);
    seedWait_.reset();
    if (const CaseScript* cs = game().slot<CaseScript>().get()) cs->showSeedWait(false);
    openTenNow(w.caseNumber, *rolls);
}

void QuickOpen::openTenNow(int k, const std::vector<FairRoll>& rolls) {
    Game& g = game();
    CaseScript* cs = g.slot<CaseScript>().get();
    if (!cs || cs->opencase || cs->waitingForSeed()) {
        // Another opening began during the wait (a rewarded one): these ten never started.
        if (!rolls.empty()) g.log().write("fair: ten roll seeds left unused");
        return;
    }
    // The payment and the openings reach the outbox in one write.
    PlayerState::WriteGroup group(playerState(g));
    if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(false);
    // The payment and the history entries travel together, so they can be recorded or discarded as
    // one when the write ends.
    OutboxWait wait{payForOpenings(g, k, kTen, true), {}};
    drops.clear();
    for (int n = 0; n < kTen; ++n) {
        // Each opening in turn, as if opened one by one: counted, its drop drawn where its roll
        // would rest, its experience added and the rank evaluated. No strip is filled.
        std::optional<FairRoll> fair;
        // Seeds count only as a full set: ten rolls go to the ten openings by index, and any other
        // number leaves all of them on the local generator, so one batch does not mix the two
        // kinds.
        if (rolls.size() == kTen) fair = rolls[static_cast<std::size_t>(n)];
        std::optional<PendingOpening> o = openCase(g, cs->drawOpening(k, fair), wait.paid.price);
        // When nothing was drawn there is no card either, so drops can end up with fewer than ten
        // entries.
        if (!o) continue;
        Drop d;
        d.opening = *o;
        if (const Knifes* entry = catalogueBySprite(g.data().catalogue, o->sprite))
            d.value = itemValue(entry->knifePrice, o->stattrack);
        // fairRoll is a single field of CaseScript, so it is copied before the next draw can
        // replace it, and the tag for the history is made from that copy.
        d.fair = cs->fairRoll;
        std::optional<FairTag> tag;
        if (d.fair) tag = d.fair->tag();
        wait.history.push_back({landOpening(g, *o, tag), o->historyId});
        drops.push_back(std::move(d));
    }
    cs->CLoseAll();
    // While the write is pending the drops are already in the list but no card is shown;
    // waitForOutbox later shows or discards them.
    if (paymentAwaitsOutbox(g, wait.paid)) {
        outboxWait_ = std::move(wait);
        return;
    }
    for (const auto& [a, id] : wait.history) history(g).record(a, id);
    showDrops();
}

void QuickOpen::waitForOutbox() {
    Game& g = game();
    if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(false);
    // Writing leaves everything as it is until the next update. Held records the history and shows
    // the cards. Any other result runs on to the end, where the drops are discarded, their history
    // entries go unrecorded and the open controls return.
    const PaymentWrite write =
        settlePayment(g, outboxWait_->paid, "the ten paid openings are given back");
    if (write == PaymentWrite::Writing) return;
    OutboxWait w = std::move(*outboxWait_);
    outboxWait_.reset();
    if (write == PaymentWrite::Held) {
        for (const auto& [a, id] : w.history) history(g).record(a, id);
        showDrops();
        return;
    }
    drops.clear();
    if (casechoose* chooser = g.slot<casechoose>().get()) chooser->showOpenControls(true);
}

void QuickOpen::showDrops() {
    Game& g = game();
    Element* grid = tengrid.get();
    const Element* tmpl = tencard.get();
    if (!grid || !tmpl) return;
    g.scene().removeChildren(*grid);
    for (std::size_t i = 0; i < drops.size(); ++i) {
        const PendingOpening& o = drops[i].opening;
        Element& card = g.scene().instantiate(*tmpl, *grid);
        // The index in drops is the card's identity. Entry 3 gives tencard3, tenkeep3 and
        // tensell3, and its controls send 3 back to KeepOne or SellOne, so the list must not be
        // reordered or shortened while cards are on display.
        const std::string n = std::to_string(i);
        card.setName("tencard" + n);
        card.setTag(o.rarity);
        if (card.image) card.image->picture = Picture::fromKey("UI/cell_" + o.rarity);
        if (Element* pic = card.findChild("tenpic"); pic && pic->image)
            pic->image->picture = smallPicture(o.sprite);
        if (Element* e = card.findChild("tenname"); e && e->label) e->label->text = o.name;
        // The item's value, and what selling it pays, which Sell gives.
        if (Element* e = card.findChild("tenvalue"); e && e->label)
            e->label->text = std::to_string(drops[i].value);
        if (Element* e = card.findChild("tensale"); e && e->label)
            e->label->text = text(g, msg::SellsFor) + std::to_string(o.sellcost);
        if (Element* e = card.findChild("tenstat")) e->setShown(o.stattrack);
        const std::pair<const char*, std::string_view> controls[] = {{"tenkeep", msg::BtnKeep},
                                                                     {"tensell", msg::BtnSell}};
        for (const auto& [name, caption] : controls)
            if (Element* b = card.findChild(name)) {
                // The control is found by its template name and only then renamed. Its text child
                // keeps the template name, such as tenkeeptext, so it is looked up without the
                // index.
                b->setName(name + n);
                if (b->button) b->button->arg = n;
                if (Element* t = b->findChild(std::string(name) + "text"); t && t->label)
                    t->label->text = text(g, caption);
            }
    }
    tenblock.show();
    tenpan.show();
}

// Marks the drop and its card only; the keeping or selling itself is the caller's part. The entry
// stays in the list so that the other cards' indices still hold, and it is marked even when its
// card is not found.
void QuickOpen::settle(int i, bool sold) {
    drops[static_cast<std::size_t>(i)].settled = true;
    if (Element* card = tengrid ? tengrid->findChild("tencard" + std::to_string(i)) : nullptr) {
        for (const char* name : {"tenkeep", "tensell"})
            if (Element* b = card->findChild(name + std::to_string(i))) b->hide();
        // The card says what became of it while the others wait.
        if (Element* mark = card->findChild("tendone")) {
            if (mark->label) mark->label->text = text(game(), sold ? msg::TenSold : msg::TenKept);
            mark->show();
        }
    }
}

// The list is cleared in one go when no undecided drop is left. An empty list passes the loop too,
// so the panel is then hidden as well.
void QuickOpen::finishIfSettled() {
    for (const Drop& d : drops)
        if (!d.settled) return;
    drops.clear();
    if (Element* grid = tengrid.get()) game().scene().removeChildren(*grid);
    tenpan.hide();
    tenblock.hide();
}

// The index comes from a control's text, so its range is checked first. The settled test stops a
// second press from keeping the same drop twice.
void QuickOpen::KeepOne(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= drops.size() ||
        drops[static_cast<std::size_t>(i)].settled)
        return;
    const PendingOpening& o = drops[static_cast<std::size_t>(i)].opening;
    keep(game(), KeptItem{o.sprite, o.stattrack});
    settle(i, false);
    finishIfSettled();
}

void QuickOpen::SellOne(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= drops.size() ||
        drops[static_cast<std::size_t>(i)].settled)
        return;
    Game& g = game();
    const PendingOpening& o = drops[static_cast<std::size_t>(i)].opening;
    sellDrops(g, {soldDrop(o)});
    notices(g).tell(o.name + text(g, msg::ItemSold) + std::to_string(o.sellcost));
    settle(i, true);
    // This comes last because o refers into drops, and settling the final drop clears that list.
    finishIfSettled();
}

void QuickOpen::KeepAll() {
    std::vector<KeptItem> kept;
    for (std::size_t i = 0; i < drops.size(); ++i)
        if (!drops[i].settled) {
            kept.push_back({drops[i].opening.sprite, drops[i].opening.stattrack});
            // Settling inside the loop works because it only sets a flag and changes the card;
            // finishIfSettled, which empties the list, has to wait until the loop is over.
            settle(static_cast<int>(i), false);
        }
    // One save for all of them.
    if (!kept.empty()) keep(game(), kept);
    // The count covers only what was still undecided: with three of ten settled one by one before,
    // it says 7. With none left there is no notice.
    if (!kept.empty())
        notices(game()).tell(
            filledIn(text(game(), msg::KeptAll), {{"{count}", std::to_string(kept.size())}}));
    finishIfSettled();
}

void QuickOpen::SellAll() {
    Game& g = game();
    std::vector<SoldDrop> sold;
    int coins = 0;
    // Only undecided drops are sold and summed: three left at 40, 25 and 10 are told as 3 drops
    // for 75 coins, whatever was settled earlier.
    for (std::size_t i = 0; i < drops.size(); ++i)
        if (!drops[i].settled) {
            sold.push_back(soldDrop(drops[i].opening));
            coins += drops[i].opening.sellcost;
            settle(static_cast<int>(i), true);
        }
    // One save for all of them.
    sellDrops(g, sold);
    if (!sold.empty())
        notices(g).tell(std::to_string(sold.size()) + text(g, msg::DropsSold) +
                        std::to_string(coins));
    finishIfSettled();
}

bool QuickOpen::invoke(std::string_view op, std::string_view arg) {
    // Read for every op, though only KeepOne and SellOne use it, as an index into drops. Text that
    // is not a number gives 0, the first drop.
    const int n = std::atoi(std::string(arg).c_str());
    if (op == "Skip")
        Skip();
    else if (op == "KeepAll")
        KeepAll();
    else if (op == "SellAll")
        SellAll();
    else if (op == "KeepOne")
        KeepOne(n);
    else if (op == "SellOne")
        SellOne(n);
    else
        return false;
    return true;
}

}  // namespace caseroll
