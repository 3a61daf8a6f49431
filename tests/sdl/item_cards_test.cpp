#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inventory/inventory_fixture.hpp"
#include "platform/sdl/screen_check.hpp"
#include "rules/rarity.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "state/notices.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {
namespace {

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    return all;
}

// Two skins of one weapon whose names agree in more than their first sixteen letters.
std::pair<const Knifes*, const Knifes*> twoSkinsOfOneWeapon(const GameData& data) {
    for (const Knifes& a : data.catalogue)
        for (const Knifes& b : data.catalogue) {
            const auto bar = a.weapName.find(" | ");
            if (&a == &b || bar == std::string::npos || bar + 3 < 16) continue;
            if (b.weapName.compare(0, bar + 3, a.weapName, 0, bar + 3) == 0 &&
                a.weapName.size() > 20 && b.weapName.size() > 20)
                return {&a, &b};
        }
    return {nullptr, nullptr};
}

// The real game in an offscreen window with an inventory of every rarity and two skins of one
// weapon, looked at by the screen check with the game's own rules.
struct CardScreen {
    test::OffscreenScreen window;
    std::unique_ptr<test::Inventory> inv;
    std::unique_ptr<sdl::ScreenCheck> check;
    std::vector<InvWeapon> items;

    CardScreen() : CardScreen(nullptr, everyRarity) {}
    // The inventory `pick` chooses, in the language named (the phone's, when none).
    CardScreen(const char* language,
               const std::function<std::vector<InvWeapon>(const test::Inventory&)>& pick) {
        auto opened = test::OffscreenScreen::open();
        if (!opened.ok()) return;
        window = std::move(*opened);
        auto made = window.checkWithGameRules();
        if (!made.ok()) return;
        check = std::move(*made);
        inv = std::make_unique<test::Inventory>();
        auto& t = inv->t;
        if (language) t.prefs->setString(keys::Language, language);
        if (!t->press("podklbut").ok()) return;
        t.frames(5);
        if (!t->press("closebundle").ok()) return;
        t.frames(1);
        items = pick(*inv);
        if (items.empty() || !inv->load(items) || !t->press("invtab").ok()) items.clear();
        t.frames(2);
    }
    // Two skins of one weapon and one item of each rarity.
    static std::vector<InvWeapon> everyRarity(const test::Inventory& inv) {
        const auto [a, b] = twoSkinsOfOneWeapon(inv.t.game->data());
        if (!a) return {};
        std::vector<InvWeapon> out{test::Inventory::item(*a), test::Inventory::item(*b)};
        for (const RarityClass& r : kRarities)
            out.push_back(test::Inventory::item(inv.entry(r.type)));
        return out;
    }
    bool ready() const { return check && inv && !items.empty(); }
    Scene& scene() { return inv->t->scene(); }
};

// Every card shows its item's whole name, so two skins of one weapon read apart; the rarity
// caption keeps its rarity's hue and stands out from the card it is drawn on; and neither the
// inventory nor the contract's smaller cards hold a text too small to read or a cut row.
TEST(ItemCards, ShowWholeNamesAndReadableRaritiesInTheInventoryAndTheContract) {
    CardScreen s;
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.check->check(s.scene()), std::vector<std::string>{})
        << joined(s.check->check(s.scene()));

    auto pixels = s.window.screen->capture(s.scene(), {});
    ASSERT_TRUE(pixels.ok()) << pixels.error();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        HolderItem* h = s.inv->holder(i);
        ASSERT_TRUE(h);
        SCOPED_TRACE(h->weapName);
        names.push_back(h->itemName.text());
        const RarityClass* r = rarityOf(h->element().tag());
        ASSERT_TRUE(r);
        const Color c = h->itemRarity->label->color;
        // The hue is the rarity's: its strongest channels stay the strongest.
        const Rgba id = r->filterColor;
        EXPECT_EQ(id.r >= id.g, c.r >= c.g);
        EXPECT_EQ(id.g >= id.b, c.g >= c.b);
        EXPECT_EQ(id.b >= id.r, c.b >= c.r);
        // The card's face at the start of the caption's row; the caption ends at the right.
        const Rect box = h->itemRarity->worldRect();
        const auto face = pixels->at(static_cast<int>(h->element().worldRect().left()) + 12,
                                     static_cast<int>(box.top() + box.h / 2));
        const double faceLum = luminance(face.r / 255.0, face.g / 255.0, face.b / 255.0);
        EXPECT_GE(contrast(luminance(c.r, c.g, c.b), faceLum), 4.5)
            << "face " << int(face.r) << "," << int(face.g) << "," << int(face.b);
    }
    std::vector<std::string> whole;
    for (const InvWeapon& i : s.items) whole.push_back(i.weapName.str());
    std::sort(names.begin(), names.end());
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(names, whole) << "every card shows its item's whole name";

    ASSERT_TRUE(s.inv->t->press("contrsubtab").ok());
    s.inv->t.frames(5);
    EXPECT_EQ(s.check->check(s.scene()), std::vector<std::string>{})
        << joined(s.check->check(s.scene()));
    // A card taken into the contract, in its smaller list there.
    ASSERT_TRUE(s.inv->pressCard(0).ok());
    s.inv->t.frames(2);
    EXPECT_EQ(s.check->check(s.scene()), std::vector<std::string>{})
        << joined(s.check->check(s.scene()));
}

// Ten Legendary items taken into the contract in Russian, whose rarity name is the longest,
// with a sale's note at the screen's foot: the rarity captions stay readable, and the twenty
// possible results lie inside their panel, clear of the note.
TEST(ItemCards, AContractOfTenLegendaryItemsFitsItsScreenInRussian) {
    CardScreen s("Russian", [](const test::Inventory& inv) {
        return std::vector<InvWeapon>(10, test::Inventory::item(inv.entry("pink")));
    });
    ASSERT_TRUE(s.ready());
    auto& t = s.inv->t;
    ASSERT_TRUE(t->press("contrsubtab").ok());
    t.frames(5);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(t->press("invcard(Clone)").ok()) << i;
    t.frames(3);
    notices(*t.game).tell("Tallow Wraps | Polar Static has sold for 52");
    t.frames(2);
    ASSERT_TRUE(s.scene().findByName("Note")->shownInHierarchy());
    const Element* odds = s.scene().findByName("contractodds");
    ASSERT_TRUE(odds && odds->shownInHierarchy()) << "ten of one rarity show their results";
    const Element* grid = s.scene().findByName("contractoddsgrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->childCount(), 20u);
    s.scene().updateLayout();
    const Rect panel = odds->worldRect();
    for (const auto& card : grid->children()) {
        const Rect r = card->worldRect();
        EXPECT_TRUE(r.top() >= panel.top() && r.bottom() <= panel.bottom() &&
                    r.left() >= panel.left() && r.right() <= panel.right())
            << "a result outside its panel at " << r.x << "," << r.y;
    }
    EXPECT_EQ(s.check->check(s.scene()), std::vector<std::string>{})
        << joined(s.check->check(s.scene()));
}

// Each rarity filter's caption keeps its colour (black for all items) and reads on the
// control it is drawn on: in the inventory and in the shop, its colour against what lies
// behind it beside the text stands out as a caption on a card does.
TEST(ItemCards, TheRarityFiltersCaptionsReadOnTheirControls) {
    CardScreen s;
    ASSERT_TRUE(s.ready());
    auto& t = s.inv->t;
    struct Filter {
        std::vector<const char*> tabs;
        const char* controller;
        const char* label;
    };
    for (const Filter& f : {Filter{{"invtab"}, "SaveWeapon", "dropLabel"},
                            Filter{{"casetab", "shopsubtab"}, "Knifeshop", "labeltxt"}}) {
        for (const char* tab : f.tabs) ASSERT_TRUE(t->press(tab).ok()) << tab;
        t.frames(2);
        // Each view with the colour its caption keeps; the order shows each after a light
        // and a dark one.
        const std::pair<const char*, Rgba> views[] = {{"ViewSimple", kRarities[0].filterColor},
                                                      {"ViewAqua", kRarities[1].filterColor},
                                                      {"ViewPink", kRarities[4].filterColor},
                                                      {"ViewRed", kRarities[5].filterColor},
                                                      {"ViewAll", Rgba{0, 0, 0, 1}},
                                                      {"ViewBlue", kRarities[2].filterColor},
                                                      {"ViewPurple", kRarities[3].filterColor}};
        for (const auto& [view, meant] : views) {
            const std::string op = std::string(f.controller) + "." + view;
            SCOPED_TRACE(op);
            ASSERT_TRUE(t->invoke(op, "").ok());
            t.frames(1);
            const Element* label = s.scene().findByName(f.label);
            ASSERT_TRUE(label && label->label && label->shownInHierarchy());
            const Color c = label->label->color;
            EXPECT_TRUE(c.r == meant.r && c.g == meant.g && c.b == meant.b)
                << "the filter keeps its colour";
            auto pixels = s.window.screen->capture(s.scene(), {});
            ASSERT_TRUE(pixels.ok()) << pixels.error();
            const Rect box = label->worldRect();
            const auto behind = pixels->at(static_cast<int>(box.left()) + 8,
                                           static_cast<int>(box.top() + box.h / 2));
            const double behindLum =
                luminance(behind.r / 255.0, behind.g / 255.0, behind.b / 255.0);
            EXPECT_GE(contrast(luminance(c.r, c.g, c.b), behindLum), 4.5)
                << "behind " << int(behind.r) << "," << int(behind.g) << "," << int(behind.b);
        }
    }
    EXPECT_EQ(s.check->check(s.scene()), std::vector<std::string>{})
        << joined(s.check->check(s.scene()));
}

}  // namespace
}  // namespace caseroll
