/*
 * Checks the contract's draw table on its own, then plays contracts of ten items through a started
 * game. A panel test builds a Contract fixture from a list of items, which loads them as a saved
 * game and opens the sub-tab, then picks cards through their real buttons. One list position names
 * an item in the picks, on the cards and in the strings of places(), until an exchange or a sale
 * rebuilds the list. Exchange tests queue a number in the game's random source before pressing
 * "obmen", so the result is known. Removed cards can linger until a frame runs, so some checks
 * follow t.frames(1).
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "contract/contract_cards.hpp"
#include "contract/contract_manager.hpp"
#include "contract/contract_odds.hpp"
#include "inventory/inventory_fixture.hpp"
#include "platform/random/random.hpp"
#include "rules/case_odds.hpp"
#include "rules/contract_table.hpp"
#include "state/contract_pick.hpp"
#include "state/game_data.hpp"

namespace caseroll {
namespace {

using test::Inventory;

// A started game whose inventory holds the given items, on the contract sub-tab.
struct Contract : Inventory {
    ContractManager* contract = nullptr;

    // The items are loaded before the sub-tab is opened, so a new fixture starts with the
    // selection list filled and nothing picked.
    explicit Contract(const std::vector<InvWeapon>& items) {
        contract = t.game->slot<ContractManager>().get();
        SaveData r;
        r.rank = 18;  // the top rank: experience is not spent on rank-ups
        // EXPECT and not ASSERT: a failing ASSERT returns from the function, which GoogleTest does
        // not allow in a constructor.
        EXPECT_TRUE(load(items, r));
        open();
    }
    // Also called again after an exchange, since "dropback" leaves the contract panel for the
    // inventory.
    void open() {
        EXPECT_TRUE(t->press("invtab").ok());
        EXPECT_TRUE(t->press("contrsubtab").ok());
    }
    // Where each item is, by list position: 'i' at home in the inventory, 's' in the selection
    // list, 'c' in the contract. Each list shows a card for every item it holds here.
    std::string places() const {
        // A chosen item reads 'c' whatever isSelectable says of it, because isChosen is asked
        // first.
        const ContractPick& pick = contractPick(*t.game);
        std::string out;
        for (std::size_t i = 0; i < items().size(); ++i)
            out += pick.isChosen(i) ? 'c' : pick.isSelectable(i) ? 's' : 'i';
        // Every call also compares the cards on screen, in order, with the pick state. This holds
        // only while all selectable items have a card, so the test with 300 items uses cardPlaces
        // directly.
        EXPECT_EQ(cardPlaces("weap-list"), pick.selection());
        EXPECT_EQ(cardPlaces("contract-list"), pick.chosen());
        return out;
    }
    // The places the cards of a list show, in the list's order.
    std::vector<std::size_t> cardPlaces(const char* list) const {
        std::vector<std::size_t> out;
        // A removed card may still be a child with removalPending set. Without this test it would
        // be counted beside its replacement when no frame has run since the press.
        for (const auto& c : find(list)->children())
            if (!c->removalPending() && c->button) out.push_back(std::stoul(c->button->arg));
        return out;
    }
    // A card index picks that card; kRefill presses the control that shows every card again.
    static constexpr std::size_t kRefill = 999;
    // A failed ASSERT leaves only pick(), not the calling test, so a press that found no card also
    // shows up in the checks that follow.
    void pick(std::size_t i) {
        // 999 lies beyond each list position used here; the longest list has 300 items.
        if (i == kRefill)
            ASSERT_TRUE(t->press("refill").ok());
        else
            ASSERT_TRUE(test::pressContractCard(*this, i).ok());
    }
    bool exchangeShown() const { return find("obmen")->shown(); }
    // Reads the record back from the preferences, so it shows what was written and not what the
    // game holds in memory. A record that does not parse fails the test and gives an empty
    // SaveData, which callers catch by checking the size of shopList before they index it.
    SaveData saved() const {
        auto r = fromJson(t.prefs->getString(keys::SaveDataKey));
        EXPECT_TRUE(r.ok());
        return r.ok() ? *r : SaveData{};
    }
};

// The n-th catalogue item of a type as an owned item at its catalogue price.
InvWeapon of(std::string_view type, int nth = 0, bool stat = false) {
    // nth counts down only on entries of the wanted type, since && skips the decrement for the
    // others. With "red" and nth 1, the first red entry lowers nth to 0 and the second is
    // returned.
    for (const Knifes& k : test::realData()->catalogue)
        if (k.type == type && nth-- == 0) return Inventory::item(k, -1, stat);
    // Reached when the type has too few entries. The failure is not fatal, so the test continues
    // with an empty item.
    ADD_FAILURE() << "no " << type << " entry";
    return {};
}

// The copies are equal in all fields, so only their list position tells them apart.
std::vector<InvWeapon> times(std::size_t n, const InvWeapon& w) {
    return std::vector<InvWeapon>(n, w);
}
// Keeps the left items first, so positions can be worked out from the expression: one aqua + ten
// blue + one aqua puts the blue ones at 1 to 10.
std::vector<InvWeapon> operator+(std::vector<InvWeapon> a, const std::vector<InvWeapon>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// In draw order as far as the exchange cases show: draw 0 gives 12, draw 5 gives 50 and draw 9
// gives 112.
const std::vector<int> kBlueResults{12, 13, 14, 48, 49, 50, 84, 85, 86, 112};

TEST(ContractTable, TenBlueGiveEachOfTheTenIdsWithEqualChance) {
    // The fixed seed gives the same counts on every run, so the interval below cannot fail by
    // chance from one run to the next.
    SeededRandom random(20261224);
    std::map<int, int> counts;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        const auto r = drawContract(test::realData()->contract, "blue", false, random);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->stattrack);
        ++counts[r->catalogueId];
    }
    // Ten different ids were drawn, and the loop then needs a count near 10000 for each expected
    // id, so together they rule out an id from outside the list. The size comes first because
    // counts[id] would add a missing id.
    ASSERT_EQ(counts.size(), kBlueResults.size());
    // 99.9 % of binomial(100000, 1/10) lies within 3.29 standard deviations (94.9) of 10000.
    for (int id : kBlueResults) EXPECT_NEAR(counts[id], 10000, 312) << id;
}

TEST(ContractTable, DrawRangesAndColumns) {
    struct Case {
        const char* rarity;
        bool stat;
        int range;
        // Catalogue ids at row 0 and at row range - 1. The -1 of the red cases is not read.
        int first, last;
    };
    // Pink is the rarity whose range depends on StatTrack: 20 rows plain, 7 with it. The others
    // listed have the same range and end ids either way.
    const Case cases[] = {
        {"simple", false, 16, 4, 133},  {"aqua", false, 16, 8, 137},   {"blue", false, 10, 12, 112},
        {"purple", false, 10, 15, 114}, {"pink", false, 20, 18, 144},  {"pink", true, 7, 18, 116},
        {"blue", true, 10, 12, 112},    {"purple", true, 10, 15, 114}, {"simple", true, 16, 4, 133},
        {"aqua", true, 16, 8, 137},     {"red", false, 0, -1, -1},     {"red", true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rarity) + (c.stat ? " StatTrack" : ""));
        EXPECT_EQ(contractDrawRange(test::realData()->contract, c.rarity, c.stat), c.range);
        // Red has no rows, so there is no result to dereference below.
        if (c.range == 0) continue;
        EXPECT_EQ(contractRow(test::realData()->contract, c.rarity, c.stat, 0)->catalogueId,
                  c.first);
        EXPECT_EQ(
            contractRow(test::realData()->contract, c.rarity, c.stat, c.range - 1)->catalogueId,
            c.last);
        EXPECT_EQ(contractRow(test::realData()->contract, c.rarity, c.stat, 0)->stattrack, c.stat);
        // Valid rows run from 0 to range - 1. For blue, row 9 exists and row 10 must give nothing,
        // not wrap round to the start.
        EXPECT_FALSE(contractRow(test::realData()->contract, c.rarity, c.stat, c.range));
    }
}

TEST(ContractData, EveryResultIdMustBeInTheCatalogue) {
    // Edits a copy, so the shared data stays whole for the other tests.
    auto data = std::make_shared<GameData>(*test::realData());
    // 112 is the last result of the blue column, so the contract table now names an item that the
    // catalogue lacks.
    std::erase_if(data->catalogue, [](const Knifes& k) { return k.knifeID == 112; });
    Services s = headlessServices("", 1, false);
    auto built = buildGame(std::move(s), data);
    ASSERT_FALSE(built.ok());
    // The error has to name the missing id, so that whoever edits the data can find the entry.
    EXPECT_NE(built.error().find("112"), std::string::npos) << built.error();
}

TEST(ContractPanel, SelectionListHoldsEveryCardButRed) {
    Contract f({of("blue"), of("red"), of("aqua"), of("red", 1), of("pink", 0, true)});
    EXPECT_TRUE(f.find("contrpan")->shown());
    // The two red items stay at home, at 1 and 3. With nothing picked yet, plain and StatTrack
    // items of different rarities are all offered together.
    EXPECT_EQ(f.places(), "sisis");
    EXPECT_FALSE(f.exchangeShown());
}

TEST(ContractPanel, PickingKeepsOneRarityAndOneStatTrackState) {
    struct Case {
        const char* what;
        std::vector<InvWeapon> items;
        std::vector<std::size_t> picks;
        std::string places;
    };
    constexpr std::size_t R = Contract::kRefill;
    const InvWeapon blue = of("blue"), purple = of("purple"), blueStat = of("blue", 1, true),
                    pink = of("pink");
    // R comes before a pick of another kind because that card is in neither list until every card
    // is shown again, and pick() would fail. In {blueStat, blue, blue} with {0, R, 1}, pick 0
    // sends both plain blues home, R makes all three selectable, and pick 1 sends the StatTrack
    // one home: "ics". In the eleventh-pick case the press itself must succeed; it just leaves the
    // card where it is.
    const Case cases[] = {
        {"a pick hides the other kinds",
         times(2, blue) + times(1, purple) + times(1, blueStat),
         {0},
         "csii"},
        {"a purple pick after nine blue returns the nine",
         times(9, blue) + times(1, purple),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, R, 9},
         "iiiiiiiiic"},
        {"StatTrack and plain never mix", {blueStat, blue, blue}, {0, R, 1}, "ics"},
        {"plain then StatTrack", {blue, blueStat, pink}, {0, R, 1}, "ici"},
        {"Show all returns the picked cards too", {blue, blue, pink}, {0, R}, "sss"},
        {"Show all after picks keeps red where it is",
         {blue, of("red"), blue, pink, blue},
         {0, 2, R},
         "sisss"},
        {"the eleventh pick is refused",
         times(11, blue),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "ccccccccccs"},
        {"pressing a contract card returns it", {blue, blue, blue}, {0, 1, 0}, "scs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Contract f(c.items);
        for (std::size_t i : c.picks) f.pick(i);
        EXPECT_EQ(f.places(), c.places);
        // The exchange shows at exactly ten. Of these cases only the eleven blue ones get there,
        // so the others check that it stays hidden.
        EXPECT_EQ(f.exchangeShown(), f.contract->contractCount() == 10);
    }
}

// The panel says its rule, and an empty selection list says why it is empty and what
// brings items back.
TEST(ContractPanel, SaysItsRuleAndWhyTheSelectionListIsEmpty) {
    struct Case {
        const char* what;
        std::vector<InvWeapon> items;
        std::vector<std::size_t> picks;
        const char* hint;  // empty: no hint
    };
    constexpr std::size_t R = Contract::kRefill;
    const InvWeapon blue = of("blue"), pink = of("pink"), red = of("red");
    // In "taken back" the second 0 presses the same item, now on its card in the contract list.
    const Case cases[] = {
        {"items to choose from", {blue, pink}, {}, ""},
        {"the only blue picked",
         {blue, pink},
         {0},
         "You have no more items of this rarity. Press a picked item to take it back, or Show "
         "all for every item."},
        {"taken back", {blue, pink}, {0, 0}, ""},
        {"Show all after the only pick", {blue, pink}, {0, R}, ""},
        {"only Arcane items",
         {red},
         {},
         "No items for a contract yet: open cases or buy items in the shop."},
        {"nothing at all",
         {},
         {},
         "No items for a contract yet: open cases or buy items in the shop."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Contract f(c.items);
        // Read before any pick, so the rule must be there from the moment the panel opens, even
        // with no items.
        EXPECT_EQ(f.text("contractrule"),
                  "A contract takes ten items of one rarity, all "
                  "StatTrack or none; Arcane items cannot go in.");
        for (std::size_t i : c.picks) f.pick(i);
        // The hint is read after a frame, so this test does not require it to change within the
        // press itself.
        f.t.frames(1);
        const bool hinted = *c.hint != '\0';
        EXPECT_EQ(f.find("contracthint")->shownInHierarchy(), hinted);
        if (hinted) {
            EXPECT_EQ(f.text("contracthint"), c.hint);
        }
    }
}

// The selection list has cards only for its rows in view, whatever is owned; scrolling brings
// the cards of the rows that come into view, and their presses pick their items.
TEST(ContractPanel, TheSelectionListHasCardsOnlyForTheRowsInView) {
    std::vector<InvWeapon> many;
    // Every third item is blue, which makes 100 blue and 200 pink, so a pick must shorten the
    // list. i % 2 alternates between two catalogue entries of the type.
    for (int i = 0; i < 300; ++i) many.push_back(of(i % 3 == 0 ? "blue" : "pink", i % 2));
    Contract f(many);
    const ContractPick& pick = contractPick(*f.t.game);
    ASSERT_EQ(pick.selection().size(), 300u);
    Element* list = f.find("weap-list");
    const GridLayout grid = *list->grid;
    const auto columns = static_cast<std::size_t>(grid.columns);
    const std::size_t inView = f.contract->cardsInView();
    ASSERT_GT(inView, 0u);
    ASSERT_LT(inView, 100u);
    // Cards come in whole rows, which selectionFrom relies on when it expects exactly inView cards
    // from the start of a row.
    ASSERT_EQ(inView % columns, 0u);
    // Reads the selection afresh on each call, so it follows picks and refills. first + inView
    // must not pass the size of the selection, or the iterators run off its end.
    auto selectionFrom = [&](std::size_t first) {
        const auto& all = pick.selection();
        return std::vector<std::size_t>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                        all.begin() + static_cast<std::ptrdiff_t>(first + inView));
    };
    EXPECT_EQ(f.cardPlaces("weap-list"), selectionFrom(0));
    const float row = grid.cell.y + grid.spacing.y;
    // Rounds up so that a part-filled last row counts: with 7 columns, (300 + 6) / 7 gives 43
    // rows, the last one holding 6 items.
    const std::size_t rows = (300 + columns - 1) / columns;
    EXPECT_GE(list->rect().size.y, static_cast<float>(rows) * row)
        << "tall enough to scroll to the last row";

    // Scrolled down three and a half rows, as a drag moves the list.
    list->moveBy({0, -3.5f * row * list->scale().y});
    // The cards for the new scroll position are expected once a frame has run, not straight after
    // the move.
    f.t.frames(1);
    // Three and a half rows down, three rows are wholly out of view and the fourth is half
    // visible, so cards start at index 3 * columns, which would be 21 with 7 columns.
    EXPECT_EQ(f.cardPlaces("weap-list"), selectionFrom(3 * columns));
    const Element* first = nullptr;
    for (const auto& c : list->children())
        if (!c->removalPending()) {
            // The first card not marked for removal, since cards of rows that left the view may
            // still stand before it.
            first = c.get();
            break;
        }
    ASSERT_TRUE(first);
    // World rectangles are compared next, so the layout is brought up to date first.
    f.t.game->scene().updateLayout();
    EXPECT_FLOAT_EQ(first->worldRect().y,
                    list->worldRect().y + (grid.padding + 3 * row) * list->worldScale().y)
        << "the card stands where its row is";
    // Nothing is picked yet, so this is the first item of the topmost row with cards. An item
    // further up would have no card to press.
    const std::size_t picked = pick.selection()[3 * columns];
    f.pick(picked);
    EXPECT_EQ(pick.chosen(), std::vector<std::size_t>{picked});
    EXPECT_EQ(f.cardPlaces("contract-list"), pick.chosen());
    for (std::size_t p : pick.selection()) EXPECT_EQ(f.items()[p].type, f.items()[picked].type);

    // Undoes the earlier move exactly, so that after the refill the cards must again start at the
    // first item.
    list->moveBy({0, 3.5f * row * list->scale().y});
    f.pick(Contract::kRefill);
    f.t.frames(1);
    EXPECT_EQ(pick.selection().size(), 300u);
    EXPECT_EQ(f.cardPlaces("weap-list"), selectionFrom(0));
}

TEST(ContractPanel, UnpickingHidesTheExchangeAtOnce) {
    Contract f(times(10, of("blue")));
    for (std::size_t i = 0; i < 10; ++i) f.pick(i);
    EXPECT_TRUE(f.exchangeShown());
    f.pick(4);
    EXPECT_FALSE(f.exchangeShown()) << "within the same press";
    // The item goes back to its own position and the other nine stay picked; nothing moves up to
    // fill the gap.
    EXPECT_EQ(f.places(), "ccccsccccc");
    f.t.frames(1);
    EXPECT_FALSE(f.exchangeShown());
}

// The aqua items on both sides of the ten show that exactly the picked positions are traded and
// that the rest keep their order.
TEST(ContractExchange, TenBlueForTheDrawnItemWithItsExperience) {
    struct Case {
        int b;
        int id;
        const char* folder;  // where the result picture comes from
    };
    for (const Case& c :
         {Case{0, 12, "Large/"}, Case{5, 50, "Sprites/"}, Case{9, 112, "Sprites/"}}) {
        SCOPED_TRACE(c.id);
        const InvWeapon blue = of("blue", 2), aqua = of("aqua");
        Contract f(times(1, aqua) + times(10, blue) + times(1, aqua));
        for (std::size_t i = 1; i <= 10; ++i) f.pick(i);
        ASSERT_TRUE(f.exchangeShown());
        // Queued before the press, so the exchange draws this row of the blue column.
        f.t.random->pushInt(c.b);
        const int exp = f.t.prefs->getInt(keys::Exp);
        ASSERT_TRUE(f.t->press("obmen").ok());
        // Catalogue ids serve as indexes into the catalogue here, as they do in the odds test
        // below.
        const Knifes& result = f.t.game->data().catalogue.at(c.id);
        // Ten blue give a purple item, and a purple contract result earns 100.
        ASSERT_EQ(result.type, "purple");
        EXPECT_EQ(f.t.prefs->getInt(keys::Exp), exp + 100);
        // The ten are gone from the record; the result is at its end.
        const SaveData saved = f.saved();
        // 12 items - 10 traded + 1 result = 3.
        ASSERT_EQ(saved.shopList.size(), 3u);
        EXPECT_EQ(saved.shopList[0].type, "aqua");
        EXPECT_EQ(saved.shopList[1].type, "aqua");
        EXPECT_EQ(saved.shopList[2].SpriteName, result.SpriteName);
        EXPECT_EQ(saved.shopList[2].knifePrice, result.knifePrice);
        EXPECT_FALSE(saved.shopList[2].stattrack);
        // The result panel over a blocker; the inventory already rebuilt from the record.
        EXPECT_TRUE(f.find("contractdrop")->shownInHierarchy());
        EXPECT_TRUE(f.find("contrblock")->shown());
        // The blocker must sit directly below the result panel among its siblings, with no other
        // element between the two.
        EXPECT_EQ(f.find("contrblock")->siblingIndex() + 1, f.find("contractdrop")->siblingIndex());
        EXPECT_EQ(f.text("contractdropname"), result.weapName);
        EXPECT_EQ(f.text("contractdropvalue"), "Value " + std::to_string(result.knifePrice) +
                                                   ", sells for " +
                                                   std::to_string(result.knifePrice / 2));
        EXPECT_EQ(f.find("dropim")->image->picture.key, c.folder + result.SpriteName);
        EXPECT_EQ(f.text("itemStatTrack"), "");
        ASSERT_EQ(f.items().size(), 3u);
        EXPECT_EQ(f.places(), "iii");
        // Checked before any frame runs: the inventory's list must already hold the new cards and
        // none that is about to go.
        for (const ElementRef& card : f.inv->itemHolderList) EXPECT_FALSE(card->removalPending());
        EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 3);
        // After this frame the removed cards are gone, so the raw child counts can be compared
        // without filtering.
        f.t.frames(1);
        EXPECT_EQ(f.find("Content2")->childCount(), 3u);
        EXPECT_EQ(f.find("contract-list")->childCount(), 0u);
        ASSERT_TRUE(f.t->press("dropback").ok());
        EXPECT_FALSE(f.find("contrpan")->shown());
        EXPECT_TRUE(f.find("inventorypan")->shownInHierarchy());
        EXPECT_EQ(f.inv->itemHolderList.size(), 3u);
    }
}

// Simple shows that the StatTrack mark and the double price come from the items put in, not from
// the column drawn: its draw 1 takes plain row 5, yet the result is saved as StatTrack.
TEST(ContractExchange, StatTrackResultsAreStatTrackItemsWorthDouble) {
    struct Case {
        const char* rarity;
        int b;
        int id;
    };
    // Blue and pink have StatTrack rows; simple has none and draws from its plain column.
    for (const Case& c : {Case{"blue", 3, 48}, Case{"pink", 2, 54}, Case{"simple", 1, 5}}) {
        SCOPED_TRACE(c.rarity);
        Contract f(times(10, of(c.rarity, 0, true)));
        for (std::size_t i = 0; i < 10; ++i) f.pick(i);
        f.t.random->pushInt(c.b);
        ASSERT_TRUE(f.t->press("obmen").ok());
        const Knifes& result = f.t.game->data().catalogue.at(c.id);
        const SaveData saved = f.saved();
        ASSERT_EQ(saved.shopList.size(), 1u);
        EXPECT_EQ(saved.shopList[0].SpriteName, result.SpriteName);
        EXPECT_TRUE(saved.shopList[0].stattrack);
        // A result with a catalogue price of 40 must be saved at 80.
        EXPECT_EQ(saved.shopList[0].knifePrice, 2 * result.knifePrice);
        EXPECT_EQ(f.text("itemStatTrack"), "StatTrack*");
    }
}

TEST(ContractExchange, TheRebuiltListServesEveryNextStep) {
    struct Case {
        const char* what;
        // As separate functions, a failed ASSERT in a step leaves only that step, and the check
        // still runs.
        std::function<void(Contract&)> step;
        std::function<void(Contract&)> check;
    };
    const Case cases[] = {
        {"pick again",
         [](Contract& f) {
             ASSERT_TRUE(f.t->press("dropback").ok());
             f.open();
             f.pick(0);
         },
         // The result of ten purple is pink, like the card picked: both stay in the contract.
         [](Contract& f) { EXPECT_EQ(f.places(), "cs"); }},
        {"leave by a tab", [](Contract& f) { ASSERT_TRUE(f.t->press("profiletab").ok()); },
         [](Contract& f) {
             EXPECT_EQ(f.places(), "ii");
             EXPECT_FALSE(f.find("contrpan")->shown());
             EXPECT_TRUE(f.find("profilepanel")->shown());
         }},
        {"sell a card",
         [](Contract& f) {
             ASSERT_TRUE(f.t->press("invtab").ok());
             ASSERT_TRUE(f.pressCard(0).ok());
             ASSERT_TRUE(f.pressIn(*f.screen().findChild("Sell"), "sellbtn").ok());
         },
         [](Contract& f) {
             // Two items were left after the exchange and one is sold. The list in memory, the
             // saved record and the cards must all agree on the one that remains.
             ASSERT_EQ(f.items().size(), 1u);
             EXPECT_EQ(f.saved().shopList.size(), 1u);
             EXPECT_EQ(f.find("Content2")->childCount(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After the exchange the list holds two items: the old pink at 0 and the result at 1,
        // which the steps below count on.
        Contract f(times(1, of("pink")) + times(10, of("purple")));
        for (std::size_t i = 1; i <= 10; ++i) f.pick(i);
        // Draw 0 takes the first row of the purple column, id 15 in DrawRangesAndColumns.
        f.t.random->pushInt(0);
        ASSERT_TRUE(f.t->press("obmen").ok());
        f.t.frames(1);
        c.step(f);
        f.t.frames(1);
        c.check(f);
    }
}

TEST(ContractPanel, EveryTabReturnsTheCardsFirst) {
    for (const char* tab : {"profiletab", "casetab", "invtab", "tradetab", "chattab", "settab"}) {
        SCOPED_TRACE(tab);
        Contract f(times(4, of("blue")) + times(1, of("red")));
        f.pick(0);
        f.pick(1);
        // Two picked, two blue still selectable and the red at home, so the tab press has items to
        // return from both lists.
        ASSERT_EQ(f.places(), "ccssi");
        ASSERT_TRUE(f.t->press(tab).ok());
        // Checked without running a frame: the items must be home by the time the tab press
        // returns. "invtab" counts as leaving too, although the contract is a sub-tab of it.
        EXPECT_EQ(f.places(), "iiiii");
        EXPECT_FALSE(f.find("contrpan")->shown());
        EXPECT_FALSE(f.find("weapcontent")->shown());
        EXPECT_FALSE(f.exchangeShown());
    }
}

// Once ten are in place the panel lists every result of the draw table with its chance, and
// the list goes when one leaves.
TEST(ContractPanel, TenInPlaceShowEveryResultOfTheDrawTableWithItsChance) {
    const std::pair<const char*, bool> kinds[] = {
        {"blue", false}, {"pink", false}, {"pink", true}, {"simple", false}};
    for (const auto& [rarity, stat] : kinds) {
        SCOPED_TRACE(std::string(rarity) + (stat ? " StatTrack" : ""));
        // One item more than a contract takes, so the selection list is not empty when ten are in
        // place.
        Contract f(times(11, of(rarity, 0, stat)));
        for (std::size_t i = 0; i < 9; ++i) f.pick(i);
        EXPECT_FALSE(f.find("contractodds")->shown()) << "nine are not yet a contract";
        f.pick(9);
        ASSERT_TRUE(f.exchangeShown());
        ASSERT_TRUE(f.find("contractodds")->shown());
        // The draw table row by row, as the exchange draws it.
        const int n = contractDrawRange(test::realData()->contract, rarity, stat);
        // Counts the rows per result, so an item found in several rows is expected as one card
        // with their joint chance: two of 20 rows would make 0.1.
        std::map<std::pair<int, bool>, int> rows;
        for (int b = 0; b < n; ++b) {
            const auto row = contractRow(test::realData()->contract, rarity, stat, b);
            ASSERT_TRUE(row);
            ++rows[{row->catalogueId, row->stattrack}];
        }
        const Element* grid = f.find("contractoddsgrid");
        const auto* odds = f.t->controller<ContractOdds>();
        // The grid's children and shownChances run in parallel, which lets the loop use one index
        // for both.
        ASSERT_EQ(grid->childCount(), rows.size());
        ASSERT_EQ(odds->shownChances.size(), rows.size());
        double total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ContractChance& c = odds->shownChances[i];
            // A listed result that the table lacks reads as count 0 here, so its chance fails the
            // next check. For StatTrack pink each of the 7 results has one row, a chance of 1/7.
            const int count = rows[std::pair{c.catalogueId, c.stattrack}];
            EXPECT_NEAR(c.chance, count / double(n), 1e-12);
            const Knifes& k =
                test::realData()->catalogue.at(static_cast<std::size_t>(c.catalogueId));
            ASSERT_EQ(k.knifeID, c.catalogueId);
            const Element* card = grid->child(i);
            EXPECT_EQ(card->findChild("contractoddspic")->image->picture.name, k.SpriteName);
            EXPECT_EQ(ElementRef(card->findChild("contractoddschance")).text(),
                      percentText(c.chance));
            // A plain item sells for half its catalogue price. A StatTrack one is worth double, so
            // it sells for 2 * price / 2, the full catalogue price.
            EXPECT_EQ(ElementRef(card->findChild("contractoddsvalue")).text(),
                      "sells for " + std::to_string((c.stattrack ? 2 : 1) * k.knifePrice / 2));
            total += c.chance;
        }
        // Together with the equal sizes above, this shows that no result is left out or listed
        // with too small a share.
        EXPECT_NEAR(total, 1.0, 1e-12);
        f.pick(9);  // back to the selection list
        EXPECT_FALSE(f.find("contractodds")->shown());
    }
}

}  // namespace
}  // namespace caseroll
