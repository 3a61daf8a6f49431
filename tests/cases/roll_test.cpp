#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "cases/case_script.hpp"
#include "cases/scroll.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct Roll {
    test::TestGame t;
    CaseScript* cs = nullptr;
    Element* strip = nullptr;

    explicit Roll(std::uint64_t seed = 7, std::shared_ptr<const GameData> data = test::realData())
        : t(test::startedGame(seed, std::move(data))) {
        cs = t->slot<CaseScript>().get();
        strip = cs ? cs->strip.get() : nullptr;
    }
    Element* centreCell() { return t->scene().raycastUp({960, 540}); }
    int ticks() const {
        int n = 0;
        for (const auto& p : t.audio->plays()) n += p.clip == "Sounds/tick";
        return n;
    }
    int drops() const {
        int n = 0;
        for (const auto& p : t.audio->plays()) n += p.clip == "Sounds/drop";
        return n;
    }
    // Steps until the drop is presented; returns the frames it took.
    int runToStop(float dt = 0.01f) {
        int frames = 0;
        while (!cs->wasPlayedDrop && frames < 100000) {
            t->frame(dt);
            ++frames;
        }
        return frames;
    }
    // Every cell the strip rolls: the same 130 draws for a given class and picture index.
    void scriptCells(int a, int k) {
        for (int i = 0; i < 130; ++i) {
            t.random->pushInt(a);
            t.random->pushInt(k);
        }
    }
};

TEST(Roll, FillsTheStripWith130UniquelyNamedCells) {
    Roll r;
    ASSERT_TRUE(r.cs && r.strip);
    r.cs->beginRoll(2);
    ASSERT_EQ(r.strip->childCount(), 130u);
    std::set<std::string> names;
    for (const auto& c : r.strip->children()) {
        names.insert(c->name());
        EXPECT_EQ(c->scale(), (Vec3{1, 1, 1}));
        EXPECT_TRUE(c->hitArea);
    }
    EXPECT_EQ(names.size(), 130u);
    EXPECT_EQ(r.strip->child(0)->name().rfind("cell_", 0), 0u);
    EXPECT_EQ(r.strip->child(129)->name().substr(r.strip->child(129)->name().size() - 3), "129");
}

// Per cell purple 90.1 %, pink 9.8 %, red 0.1 %, and only the first n pictures of each pool.
TEST(Roll, RarityOddsAndPoolsPerCase) {
    const int n[4][3] = {{5, 3, 2}, {4, 3, 2}, {4, 4, 2}, {4, 2, 2}};
    for (int k = 0; k < 4; ++k) {
        Roll r(100 + k);
        const WScript& pools = r.t->data().cases[k].pools;
        std::map<std::string, int> count;
        std::map<std::string, std::set<std::string>> pictures;
        const int strips = 600;
        for (int s = 0; s < strips; ++s) {
            r.cs->currentCase = k;
            r.cs->simulateCase();
            for (const auto& c : r.strip->children()) {
                ++count[c->tag()];
                pictures[c->tag()].insert(c->image->picture.name);
            }
            r.t->scene().removeChildren(*r.strip);
            r.t->scene().flushRemovals();
        }
        const double total = strips * 130.0;
        const std::pair<const char*, double> expected[] = {
            {"purple", 0.901}, {"pink", 0.098}, {"red", 0.001}};
        double chi2 = 0;
        for (const auto& [type, p] : expected) {
            const double e = total * p;
            chi2 += (count[type] - e) * (count[type] - e) / e;
        }
        // Two degrees of freedom: 13.8 is the 0.1 % critical value.
        EXPECT_LT(chi2, 13.8) << "case " << k << " purple " << count["purple"] << " pink "
                              << count["pink"] << " red " << count["red"];
        EXPECT_EQ(count["purple"] + count["pink"] + count["red"], total);
        const std::vector<std::string>* pool[3] = {&pools.fioletW, &pools.pinkW, &pools.redW};
        const char* type[3] = {"purple", "pink", "red"};
        for (int c = 0; c < 3; ++c) {
            const std::set<std::string> allowed(pool[c]->begin(), pool[c]->begin() + n[k][c]);
            // Red cells are rare; with ~78 of them both pictures still show up.
            EXPECT_EQ(pictures[type[c]], allowed) << "case " << k << " " << type[c];
        }
    }
}

TEST(Roll, OtherCaseNumbersFillWithTheFirstTemplateAndNoPictureDraws) {
    Roll r;
    r.cs->currentCase = 11;
    r.cs->simulateCase();
    ASSERT_EQ(r.strip->childCount(), 130u);
    for (const auto& c : r.strip->children()) EXPECT_EQ(c->tag(), "simple");
}

TEST(Roll, ExperienceOnceAndDropSoundOncePerOpening) {
    Roll r;
    r.t.prefs->setInt(keys::Sound, 1);
    r.cs->beginRoll(1);
    r.runToStop();
    const std::string type = r.cs->hit2->tag();
    const int expected =
        std::map<std::string, int>{{"purple", 70}, {"pink", 100}, {"red", 250}}[type];
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), expected);
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 1);
    const int ticks = r.ticks();
    r.t.frames(300);
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), expected) << "the stop repeats every frame";
    EXPECT_EQ(r.drops(), 1);
    EXPECT_EQ(r.ticks(), ticks) << "no tick at rest";
    Element* upSmoke = r.t->scene().findByName("upSmoke");
    EXPECT_EQ(upSmoke->image->picture.name,
              "up" + std::string(1, char(std::toupper(type[0]))) + type.substr(1));
    EXPECT_TRUE(r.t->scene().findByName("dropPan")->shown());
    EXPECT_TRUE(r.t->scene().findByName("savebttn")->shown());
    EXPECT_FALSE(r.t->scene().findByName("shop")->shown());
    Element* block = r.t->scene().findByName("blockimage");
    EXPECT_TRUE(block->shown());
    EXPECT_EQ(block->parent()->name(), "Canvas");
    EXPECT_EQ(block->siblingIndex(), 13);
}

TEST(Roll, CaseElevenEarnsNothingButStillEvaluatesTheRank) {
    Roll r;
    r.t.prefs->setInt(keys::Exp, 40);
    r.cs->beginRoll(11);
    r.runToStop();
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), 40);
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 1);
    EXPECT_EQ(ElementRef(r.t->scene().findByName("rank")).text(), "Bronze 1");
}

TEST(Roll, OneTickPerCellThatReachesTheCentreWhileMoving) {
    Roll r;
    r.t.prefs->setInt(keys::Sound, 1);
    r.cs->beginRoll(3);
    std::vector<std::string> arrivals;  // cells met while moving, in order of arrival
    while (!r.cs->wasPlayedDrop) {
        r.t->frame(0.01f);
        if (r.cs->scrollSpeed == 0) continue;
        Element* c = r.centreCell();
        if (c && (arrivals.empty() || arrivals.back() != c->name())) arrivals.push_back(c->name());
    }
    // The last cell may arrive on the frame the strip stops, too late for its tick.
    EXPECT_GE(r.ticks(), static_cast<int>(arrivals.size()) - 1);
    EXPECT_LE(r.ticks(), static_cast<int>(arrivals.size()));
    EXPECT_GT(arrivals.size(), 30u);
}

TEST(Roll, SoundOffSilencesTheStrip) {
    Roll r;
    r.t.prefs->setInt(keys::Sound, 0);
    r.cs->beginRoll(1);
    r.runToStop();
    EXPECT_TRUE(r.t.audio->plays().empty());
}

// Stopping time 25 / velocity and distance 100 * 25 * 25 / (2 * velocity) at any frame rate.
TEST(Roll, StopTimeAndDistanceDoNotDependOnTheFrameRate) {
    for (float fps : {30.0f, 60.0f, 100.0f, 144.0f}) {
        Roll r;
        // Without gaps the first stop is final, so no creep adds to the measure.
        r.strip->row->spacing = 0;
        const float v = 3.2f;
        const float dt = 1.0f / fps;
        r.t.random->pushFloat(v);
        r.cs->beginRoll(2);
        const float x0 = r.strip->position().x;
        float time = 0;
        while (r.cs->scrollSpeed != 0) {
            r.t->frame(dt);
            time += dt;
        }
        const float distance = x0 - r.strip->position().x;
        EXPECT_NEAR(time, 25 / v, dt * 1.01f) << fps;
        // Each frame moves by at most 25 * 100 * dt; the sum differs from the integral by less.
        EXPECT_NEAR(distance, 100 * 25 * 25 / (2 * v), 2500 * dt) << fps;
    }
}

TEST(Roll, AStopOnAGapCreepsToTheNextCell) {
    const float v = 3.3f;
    float travel = 0;
    {
        Roll probe;
        probe.strip->row->spacing = 0;
        probe.t.random->pushFloat(v);
        probe.cs->beginRoll(1);
        const float x0 = probe.strip->position().x;
        while (probe.cs->scrollSpeed != 0) probe.t->frame(0.01f);
        travel = x0 - probe.strip->position().x;
    }
    Roll r;
    // Start the strip so that the natural stop puts the centre in the middle of the 10-unit gap
    // after cell 50 (cells are 200 wide, 210 apart).
    const float gapMiddle = 50 * 210 + 205;
    r.cs->fakescroll = {960 - gapMiddle + travel, 0};
    r.t.random->pushFloat(v);
    r.cs->beginRoll(1);
    // Decelerate until the speed is down to one frame's step: from then on the strip creeps.
    while (r.cs->scrollSpeed < -v * 0.01f * 1.5f) r.t->frame(0.01f);
    r.t->frame(0.01f);
    EXPECT_EQ(r.centreCell(), nullptr);
    EXPECT_FALSE(r.t->scene().findByName("dropPan")->shown());
    EXPECT_LT(r.cs->scrollSpeed, 0) << "creeping on";
    const float atGap = r.strip->position().x;
    r.runToStop();
    EXPECT_LT(r.strip->position().x, atGap);
    Element* cell = r.cs->hit2.get();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell, r.strip->child(51));
    EXPECT_TRUE(cell->worldRect().contains({960, 540}));
    EXPECT_TRUE(r.t->scene().findByName("dropPan")->shown());
}

// The plan made when the roll starts is where it stops, at any drawing rate: the window's
// frames advance the logic in fixed steps. One arrangement stops on a gap and creeps on.
TEST(Roll, ThePlanMadeAtTheStartIsWhereTheRollStopsAtAnyFrameRate) {
    struct Case {
        std::uint64_t seed;
        int caseNumber;
        float fps;  // 0: frames of jittering length, 4 to 23 ms
        bool gap;
    };
    const Case cases[] = {{11, 0, 30, false}, {12, 1, 60, false}, {13, 2, 144, false},
                          {14, 3, 0, false},  {15, 1, 100, true}, {16, 2, 0, true}};
    for (const Case& c : cases) {
        Roll r(c.seed);
        const float v = 3.3f;
        if (c.gap) {
            // The natural stop puts the centre in the middle of the gap after cell 50.
            Roll probe;
            probe.strip->row->spacing = 0;
            probe.t.random->pushFloat(v);
            probe.cs->beginRoll(1);
            const float travel = -probe.cs->plan.stripX;
            r.cs->fakescroll = {960 - (50 * 210 + 205) + travel, 0};
            r.t.random->pushFloat(v);
        }
        r.cs->beginRoll(c.caseNumber);
        const RollPlan plan = r.cs->plan;
        const auto planned = r.cs->plannedOpening();
        ASSERT_GE(plan.cell, 0) << c.seed;
        ASSERT_TRUE(planned);
        if (c.gap) {
            EXPECT_EQ(plan.cell, 51) << "crept on from the gap";
        }
        EXPECT_EQ(r.strip->position().x, r.cs->fakescroll.x) << "planning leaves the strip";
        long steps = 0;
        std::uint64_t jitter = c.seed;
        while (!r.cs->wasPlayedDrop && steps < 100000) {
            jitter = jitter * 6364136223846793005ull + 1442695040888963407ull;
            const float dt = c.fps > 0 ? 1 / c.fps : 0.004f + float(jitter >> 59) * 0.0006f;
            steps += r.t->advance(dt);
        }
        ASSERT_TRUE(r.cs->wasPlayedDrop) << c.seed;
        EXPECT_EQ(r.cs->hit2.get(), r.strip->child(static_cast<std::size_t>(plan.cell))) << c.seed;
        EXPECT_EQ(r.strip->position().x, plan.stripX) << c.seed;
        EXPECT_LE(steps - plan.steps, 10) << "stopped within the last frame's steps";
        EXPECT_GE(steps, plan.steps);
        EXPECT_EQ(planned->sprite, r.cs->hit2->image->picture.name) << c.seed;
        EXPECT_EQ(planned->rarity, r.cs->hit2->tag());
        EXPECT_EQ(planned->stattrack, r.cs->hit2->childCount() > 0);
        EXPECT_EQ(planned->sellcost, r.cs->sellcost);
        EXPECT_EQ(planned->name, r.cs->nametemp);
    }
}

// Open x10 finds each drop without filling the strip: its stop, from the slowdown rate and
// the row's arithmetic, is the stop the filled strip's plan finds, gaps and creeping included.
TEST(Roll, TheStopWithoutCellsIsTheStopOfTheFilledStrip) {
    struct Layout {
        float spacing, startX;
    };
    // The real row; cells touching; the centre in a gap; a strip starting far to the right.
    const Layout layouts[] = {{10, 0}, {0, 0}, {10, 960 - (50 * 210 + 205) + 9000}, {25, 333.5f}};
    int stops = 0;
    for (const Layout& l : layouts) {
        Roll r;
        r.cs->casesopen.show();
        r.strip->row->spacing = l.spacing;
        r.cs->fakescroll = {l.startX, 0};
        for (int n = 0; n < 150; ++n) {
            const float v = 3.0f + 0.5f * static_cast<float>(n) / 150;
            r.t.random->pushFloat(v);
            r.cs->beginRoll(1 + n % 3);
            const RollPlan filled = r.cs->plan;
            const RollPlan bare = r.cs->planRest(130, r.cs->velocity);
            SCOPED_TRACE("spacing " + std::to_string(l.spacing) + " velocity " + std::to_string(v));
            EXPECT_EQ(bare.cell, filled.cell);
            EXPECT_EQ(bare.steps, filled.steps);
            EXPECT_EQ(bare.stripX, filled.stripX);
            stops += filled.cell >= 0;
            r.cs->CLoseAll();
            r.t->frame(0.01f);
            r.cs->casesopen.show();
        }
    }
    EXPECT_GT(stops, 500) << "most rolls rest on a cell";
}

std::shared_ptr<const GameData> dataWithPrice(const std::string& sprite, int price) {
    auto copy = std::make_shared<GameData>(*test::realData());
    for (auto& k : copy->catalogue)
        if (k.SpriteName == sprite) k.knifePrice = price;
    return copy;
}

TEST(Roll, StatTrackCellsAreWorthTheFullPricePlainOnesHalf) {
    const WScript& pools = test::realData()->cases[1].pools;
    struct Case {
        int a;  // class draw: 0 purple, 999 red
        std::string sprite;
        int price, sellcost;
        bool stattrack;
    };
    for (const Case& c :
         {Case{0, pools.fioletW[0], 101, 50, false}, Case{999, pools.redW[0], 9001, 9001, true}}) {
        Roll r(7, dataWithPrice(c.sprite, c.price));
        r.t.random->pushFloat(3.1f);
        r.scriptCells(c.a, 0);
        r.cs->beginRoll(1);
        r.runToStop();
        EXPECT_EQ(r.cs->sellcost, c.sellcost) << c.sprite;
        EXPECT_EQ(ElementRef(r.t->scene().findByName("costtxt")).text(),
                  std::to_string(c.sellcost));
        EXPECT_EQ(r.t->scene().findByName("afterstat")->shown(), c.stattrack);
        EXPECT_EQ(r.cs->nametemp, r.t->data().catalogue[0].weapName.empty() ? "" : r.cs->nametemp);
        EXPECT_EQ(r.t->scene().findByName("finalDrop")->image->picture.key, "Large/" + c.sprite);
    }
}

TEST(Roll, ThePictureComesFromTheLastCatalogueEntryOfThatName) {
    auto copy = std::make_shared<GameData>(*test::realData());
    const std::string sprite = copy->cases[1].pools.fioletW[0];
    Knifes twin = *catalogueBySprite(copy->catalogue, sprite);
    twin.knifePrice = 640;
    twin.weapName = "Later Twin";
    copy->catalogue.push_back(twin);
    Roll r(7, copy);
    r.scriptCells(0, 0);
    r.cs->beginRoll(1);
    r.runToStop();
    EXPECT_EQ(r.cs->sellcost, 320);
    EXPECT_EQ(r.cs->nametemp, "Later Twin");
}

}  // namespace
}  // namespace caseroll
