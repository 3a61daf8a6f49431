/*
 * Exercises the scene tree and the game runtime on small scenes built in code: copying, removal,
 * reparenting, ray hits and layout first, then controllers, routines and time steps. The tree
 * tests make elements with box(); the runtime tests add Probe controllers through Harness and read
 * what was called on them. Changes take effect at set points, which the tests follow: removals
 * wait for a flush or a frame, world rectangles are read after updateLayout, and controllers are
 * woken by awakeScene before frames run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/runtime/game.hpp"
#include "platform/scene/scene.hpp"

namespace caseroll {
namespace {

// With anchors and pivot at zero, r is simply the offset from the parent's top left corner and the
// size, y growing downwards.
Element& box(Scene& s, Element& parent, const char* name, Rect r, bool hit = false) {
    Element& e = s.create(parent, name);
    e.setRect(RectSpec{{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}});
    e.hitArea = hit;
    return e;
}

TEST(Scene, CopiesASubtreeAsCloneAndFindsByName) {
    Scene s;
    Element& tmpl = box(s, s.root(), "card", {0, 0, 10, 10});
    tmpl.setTag("blue");
    tmpl.label.emplace();
    tmpl.label->text = "x";
    box(s, tmpl, "price", {0, 0, 5, 5});
    // Only the copy's top element gets "(Clone)" in its name. Its child is still called "price",
    // so the scene holds two of that name and findPath from the copy is the way to reach the right
    // one.
    Element& copy = s.instantiate(tmpl, s.root());
    EXPECT_EQ(copy.name(), "card(Clone)");
    EXPECT_EQ(copy.tag(), "blue");
    ASSERT_EQ(copy.childCount(), 1u);
    EXPECT_EQ(copy.child(0)->name(), "price");
    EXPECT_NE(copy.child(0), tmpl.child(0));
    EXPECT_EQ(s.findByName("price"), tmpl.child(0)) << "depth-first: the template comes first";
    EXPECT_EQ(copy.findPath("price"), copy.child(0));
}

TEST(Scene, RemovalWaitsForTheEndOfTheFrameAndRefsThenReadNull) {
    Scene s;
    Element& a = box(s, s.root(), "a", {0, 0, 1, 1});
    box(s, a, "child", {0, 0, 1, 1});
    ElementRef ra(&a), rc(a.child(0));
    // Only marks the element: it keeps its place and its references until the flush, so code still
    // running in the same frame can use it.
    s.remove(a);
    EXPECT_TRUE(ra);
    EXPECT_EQ(s.root().childCount(), 1u);
    s.flushRemovals();
    EXPECT_FALSE(ra);
    // The child goes with its parent, and references to it read null as well.
    EXPECT_FALSE(rc);
    EXPECT_EQ(s.root().childCount(), 0u);
    ra.show();  // harmless on a removed element
}

TEST(Scene, ReparentsAtAChildPositionAndRefusesCycles) {
    Scene s;
    Element& canvas = box(s, s.root(), "Canvas", {0, 0, 1, 1});
    for (int i = 0; i < 5; ++i) box(s, canvas, ("p" + std::to_string(i)).c_str(), {0, 0, 1, 1});
    Element& other = box(s, s.root(), "other", {0, 0, 1, 1});
    Element& inner = box(s, other, "inner", {0, 0, 1, 1});
    // Position 2 among p0 to p4 gives p0, p1, other, p2, p3, p4, so p2 moves to index 3.
    EXPECT_TRUE(s.setParent(other, canvas, 2));
    EXPECT_EQ(other.parent(), &canvas);
    EXPECT_EQ(other.siblingIndex(), 2);
    EXPECT_EQ(canvas.child(3)->name(), "p2");
    // A position past the end is cut to the end: behind the five others that is index 5.
    EXPECT_TRUE(s.setParent(other, canvas, 99));
    EXPECT_EQ(other.siblingIndex(), 5);
    // inner lies inside other, so this move would close a loop; the refusal is reported as false.
    EXPECT_FALSE(s.setParent(other, inner));
    EXPECT_FALSE(s.setParent(other, other));
}

TEST(Scene, UpwardRayMeetsTheNearestHitAreaAboveOrCoveringThePoint) {
    Scene s({100, 100});
    box(s, s.root(), "far", {40, 0, 20, 10}, true);
    Element& near = box(s, s.root(), "near", {40, 20, 20, 10}, true);
    box(s, s.root(), "below", {40, 70, 20, 10}, true);
    box(s, s.root(), "aside", {0, 45, 30, 10}, true);
    box(s, s.root(), "nohit", {40, 40, 20, 20});
    // From (50,50) upwards, near (y 20 to 30) comes before far (y 0 to 10). "below" lies under the
    // point, "aside" ends at x 30, and "nohit" covers the point but has no hit area.
    EXPECT_EQ(s.raycastUp({50, 50}), &near);
    // An element that contains the point wins over those above it.
    Element& covering = box(s, s.root(), "covering", {45, 45, 10, 10}, true);
    EXPECT_EQ(s.raycastUp({50, 50}), &covering);
    // Hidden elements and templates are not hit, which leaves only far above the point.
    covering.hide();
    near.setTemplate(true);
    EXPECT_EQ(s.raycastUp({50, 50})->name(), "far");
    EXPECT_EQ(s.raycastUp({90, 50}), nullptr);
}

TEST(Scene, RowLayoutPlacesShownChildrenAndScaleMultiplies) {
    Scene s({1000, 1000});
    Element& strip = box(s, s.root(), "strip", {100, 0, 10, 100});
    strip.row = RowLayout{10, 0};
    for (int i = 0; i < 3; ++i) {
        Element& c = s.create(strip, "c" + std::to_string(i));
        c.setRect(RectSpec{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 40}});
    }
    // A hidden child takes no room in the row: the third starts at 100 + 50 + 10 = 160. Across the
    // row children are centred: (100 - 40) / 2 = 30.
    strip.child(1)->hide();
    s.updateLayout();
    EXPECT_FLOAT_EQ(strip.child(0)->worldRect().x, 100);
    EXPECT_FLOAT_EQ(strip.child(2)->worldRect().x, 160);
    EXPECT_FLOAT_EQ(strip.child(2)->worldRect().y, 30);
    strip.moveBy({-25, 0});
    // The parent's scale multiplies into its children, so a width of 50 becomes 0.
    strip.setScale({0, 0, 0});
    s.updateLayout();
    EXPECT_FLOAT_EQ(strip.child(2)->worldRect().w, 0);
    EXPECT_EQ(s.raycastUp({100, 50}), nullptr);
}

TEST(Scene, AnchorsStretchAndPivotPlaces) {
    Scene s({1920, 1080});
    Element& full = s.create(s.root(), "full");
    // Anchors 0 to 1 stretch the element over its parent and the size is added to that: 1920 - 20
    // = 1900, which a centred pivot splits into 10 on each side.
    full.setRect(RectSpec{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    Element& centred = s.create(full, "centred");
    // The middle of full is 10 + 950 = 960, and half the width of 100 puts the left edge at 910;
    // vertically 540 - 25 = 515.
    centred.setRect(RectSpec{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}});
    s.updateLayout();
    EXPECT_FLOAT_EQ(full.worldRect().x, 10);
    EXPECT_FLOAT_EQ(full.worldRect().w, 1900);
    EXPECT_FLOAT_EQ(centred.worldRect().x, 910);
    EXPECT_FLOAT_EQ(centred.worldRect().y, 515);
}

// A layout after a change lays out only the changed element's parent; every shown element
// must still land where a layout of the whole scene puts it.
TEST(Scene, ALayoutAfterEachChangeMatchesALayoutOfTheWholeScene) {
    Scene s({1920, 1080});
    Element& left = box(s, s.root(), "left", {0, 0, 800, 600});
    Element& strip = box(s, left, "strip", {10, 10, 700, 100});
    strip.row = RowLayout{5, 2};
    std::vector<Element*> cells;
    for (int i = 0; i < 5; ++i) {
        Element& cell = box(s, strip, "cell", {0, 0, 50, 50});
        box(s, cell, "mark", {5, 5, 10, 10});
        cells.push_back(&cell);
    }
    Element& right = box(s, s.root(), "right", {900, 0, 800, 600});
    Element& grid = box(s, right, "grid", {0, 0, 800, 600});
    grid.grid = GridLayout{{100, 100}, {4, 4}, 3, 2};
    for (int i = 0; i < 7; ++i) box(s, grid, "card", {0, 0, 100, 100});
    s.updateLayout();

    // The changes run in this order on one scene and build on each other, so a child index refers
    // to the tree at that moment: once the first card has moved to the strip, grid.child(1) is the
    // card that began at index 2.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"strip moved",
         [&] {
             strip.setPosition({-300, 10});
         }},
        {"cell hidden in a row", [&] { cells[1]->hide(); }},
        {"cell scaled",
         [&] {
             cells[3]->setScale({2, 2, 1});
         }},
        {"card hidden in a grid", [&] { grid.child(2)->hide(); }},
        {"card copied", [&] { s.instantiate(*grid.child(0), grid); }},
        {"card moved into the strip", [&] { s.setParent(*grid.child(0), strip, 0); }},
        {"card removed",
         [&] {
             s.remove(*grid.child(1));
             // Flushed at once, as no game frame runs here to do it.
             s.flushRemovals();
         }},
        {"panel moved",
         [&] {
             right.setPosition({950, 40});
         }},
        {"element created",
         [&] {
             box(s, *cells[0], "new", {1, 1, 3, 3});
         }},
        {"screen resized",
         [&] {
             s.setScreenSize({1280, 720});
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        s.updateLayout();
        std::vector<Rect> partial;
        // Keeps the rectangles left by the partial layout. Both walks visit the same tree in the
        // same order, so the index below pairs each shown element with itself.
        s.walk([&](Element& e) {
            if (e.shownInTree()) partial.push_back(e.worldRect());
        });
        // Forces the layout of the whole scene that the partial one is measured against.
        s.markDirty();
        s.updateLayout();
        std::size_t i = 0;
        s.walk([&](Element& e) {
            if (!e.shownInTree()) return;
            const Rect& r = e.worldRect();
            const Rect& p = partial[i++];
            // Compared exactly, without a tolerance: both layouts must arrive at the same floats.
            EXPECT_TRUE(r.x == p.x && r.y == p.y && r.w == p.w && r.h == p.h)
                << what << ": " << e.name() << " at " << p.x << "," << p.y << " " << p.w << "x"
                << p.h << " instead of " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        });
    }
}

// A controller that records its lifecycle and offers one operation and routines.
class Probe final : public ControllerOf<Probe> {
public:
    // Controls address a controller by this name before the dot, as in "Probe.hit".
    std::string_view className() const override { return "Probe"; }
    void awake() override { log += "awake;"; }
    void start() override { log += "start;"; }
    void update() override { ++updates; }
    // Returning false tells the game that the operation is unknown, which makes the invoke of
    // "Probe.miss" below fail.
    bool invoke(std::string_view op, std::string_view arg) override {
        if (op != "hit") return false;
        log += "hit " + std::string(arg) + ";";
        return true;
    }
    std::optional<Routine> makeRoutine(std::string_view name) override {
        if (name == "Count") return Count();
        if (name == "Wait") return Wait();
        return std::nullopt;
    }
    // Never ends by itself, so it runs until its controller is removed. The step is counted before
    // the wait, so the first frame that runs it already counts.
    Routine Count() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
    Routine Wait() {
        co_await waitSeconds(game().time(), 4.5f);
        ++waited;
    }
    // Copied along with the controller when its element is instantiated, so a copy's log begins
    // with the original's.
    std::string log;
    int updates = 0, steps = 0, waited = 0;
};

struct Harness {
    // Static because it runs while the game member is being initialised. Only the log is supplied,
    // so these tests must keep to features that need no other service.
    static Services services() {
        Services s;
        s.log = std::make_unique<DebugLog>();
        return s;
    }
    Game game{services(), nullptr};
    // Without a parent the element goes under the root. The cast holds because the component
    // returned is the Probe just handed over, which the element now owns.
    Probe& add(const char* name, Element* parent = nullptr) {
        Element& e = game.scene().create(parent ? *parent : game.scene().root(), name);
        auto& p = static_cast<Probe&>(e.addComponent(std::make_unique<Probe>()));
        return p;
    }
};

TEST(Runtime, LifecycleIncludesControllersCopiedAtRunTime) {
    Harness h;
    Probe& a = h.add("a");
    ASSERT_TRUE(h.game.awakeScene().ok());
    EXPECT_EQ(a.log, "awake;");
    // The first frame runs start before the first update.
    h.game.frame(0.01f);
    EXPECT_EQ(a.log, "awake;start;");
    EXPECT_EQ(a.updates, 1);
    // The copy takes over the log and the update count of 1, and is woken at once because the
    // scene is already awake.
    Element& copy = h.game.scene().instantiate(a.element(), h.game.scene().root());
    Probe* b = copy.component<Probe>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->log, "awake;start;awake;") << "copied state, then its own creation step";
    // Whether start has run is not copied, so the next frame starts the copy too.
    EXPECT_FALSE(b->started());
    h.game.frame(0.01f);
    EXPECT_EQ(b->log, "awake;start;awake;start;");
    // One update copied from the original and one of its own.
    EXPECT_EQ(b->updates, 2);
    EXPECT_EQ(a.updates, 2);
}

TEST(Runtime, ControlsCallTheNearestControllerOfTheirClass) {
    Harness h;
    Probe& top = h.add("top");
    Probe& card = h.add("card");
    Element& btn = h.game.scene().create(card.element(), "btn");
    btn.button = Button{"Probe.hit", "7"};
    // No Probe stands above this button, so its press goes to one elsewhere in the scene: top,
    // which was added before card. The button inside card reaches card instead.
    Element& global = h.game.scene().create(h.game.scene().root(), "global");
    global.button = Button{"Probe.hit", "x"};
    ASSERT_TRUE(h.game.awakeScene().ok());
    ASSERT_TRUE(h.game.press("btn").ok());
    EXPECT_EQ(card.log, "awake;hit 7;");
    ASSERT_TRUE(h.game.press("global").ok());
    EXPECT_EQ(top.log, "awake;hit x;");
    // A control that is hidden and a name that does not exist both return an error from press.
    btn.hide();
    EXPECT_FALSE(h.game.press("btn").ok());
    EXPECT_FALSE(h.game.press("nothing").ok());
    EXPECT_FALSE(h.game.invoke("Probe.miss", "").ok());
}

TEST(Runtime, RoutinesRunPerFrameSeveralAtOnceAndDieWithTheirController) {
    Harness h;
    Probe& p = h.add("p");
    ASSERT_TRUE(h.game.awakeScene().ok());
    // Two starts under one name give two independent routines, so steps grows by two a frame.
    p.startRoutine("Count");
    p.startRoutine("Count");
    EXPECT_EQ(p.steps, 0) << "routines start lazily";
    h.game.frame(0.01f);
    EXPECT_EQ(p.steps, 2);
    h.game.frame(0.01f);
    EXPECT_EQ(p.steps, 4);
    EXPECT_EQ(h.game.runningRoutines("Count"), 2);
    // The removal completes within the next frame, and both routines end with their controller.
    h.game.scene().remove(p.element());
    h.game.frame(0.01f);
    EXPECT_EQ(h.game.runningRoutines("Count"), 0);
}

TEST(Runtime, TimedWaitsAddUpFrameTimesAtAnyRate) {
    for (float fps : {30.0f, 100.0f, 144.0f}) {
        Harness h;
        Probe& p = h.add("p");
        ASSERT_TRUE(h.game.awakeScene().ok());
        h.game.frame(1 / fps);
        p.startRoutine("Wait");
        float t = 0;
        // The limit of 10 s keeps a wait that never ends from hanging the test.
        while (p.waited == 0 && t < 10) {
            h.game.frame(1 / fps);
            t += 1 / fps;
        }
        // The routine first runs in the frame after it was started, so its 4.5 s begin one frame
        // late: at 30 frames a second that is 135 frames and one more. The tolerance of about one
        // frame covers rounding of the summed times.
        EXPECT_NEAR(t, 4.5f + 1 / fps, 1.01f / fps) << fps;
    }
}

}  // namespace
}  // namespace caseroll

namespace caseroll {
namespace {

// Logic runs in steps of 1/100 s whatever the drawing rate: late frames run several steps,
// early ones none, and the remainder carries over.
TEST(Runtime, AdvanceRunsWholeLogicStepsAndCarriesTheRest) {
    Harness h;
    Probe& p = h.add("p");
    ASSERT_TRUE(h.game.awakeScene().ok());
    struct Frame {
        float seconds;
        int steps;
    };
    // In milliseconds: 4 + 4 + 4 = 12 runs one step and keeps 2; 2 + 35 = 37 runs three and keeps
    // 7; 7 + 8 = 15 runs one and keeps 5. Zero and negative times run nothing and leave the 5; 5 +
    // 100 runs ten, and 5 + 10 runs one.
    const Frame frames[] = {{0.004f, 0}, {0.004f, 0}, {0.004f, 1}, {0.035f, 3}, {0.008f, 1},
                            {0.0f, 0},   {-1.0f, 0},  {0.1f, 10},  {0.01f, 1}};
    int total = 0;
    for (const Frame& f : frames) {
        EXPECT_EQ(h.game.advance(f.seconds), f.steps) << f.seconds;
        total += f.steps;
        // Logic sees the fixed step as its frame time, even after a frame that ran no step.
        EXPECT_FLOAT_EQ(h.game.time().delta(), kLogicStep);
    }
    // Controllers are updated once per logic step, not once per drawn frame.
    EXPECT_EQ(p.updates, total);
    // A long run of frames of exactly one step never drifts into none or two.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(h.game.advance(0.01f), 1) << i;
}

}  // namespace
}  // namespace caseroll
