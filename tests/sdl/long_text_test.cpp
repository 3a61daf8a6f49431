/*
 * Checks that drawing a very long or wide text is bounded while the data behind it stays complete.
 * The first test takes a record along its whole path: fetched through the fake HTTP, read while
 * frames run, applied to the preferences and the label, drawn, and saved again. The others call
 * the text helpers and the text cache directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/save_load.hpp"
#include "net/record_sync.hpp"
#include "platform/sdl/input_router.hpp"
#include "platform/sdl/text_cache.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// Appends whole copies, so no character is split and the result may run over by less than one
// part: with the 25-byte Chinese line, 10,485,760 bytes take 419,431 copies, or 10,485,775 bytes.
// The part must not be empty, or the loop would never end.
std::string repeated(std::string_view part, std::size_t bytes) {
    std::string s;
    s.reserve(bytes + part.size());
    while (s.size() < bytes) s += part;
    return s;
}

// A record whose name is ten megabytes is drawn in the first frame like any other: the picture
// of the name is bounded, the name itself is kept whole and saved back as it came.
TEST(LongText, ARecordWithATenMegabyteNameIsDrawnAndKeptWhole) {
    auto window = test::OffscreenScreen::open();
    ASSERT_TRUE(window.ok()) << window.error();
    const std::size_t tenMb = 10u << 20;
    const struct {
        const char* what;
        std::string name;
    } names[] = {
        {"one word", repeated("x", tenMb)},
        {"words", repeated("name ", tenMb)},
        {"lines of three-byte characters", repeated("测试名字测试名字\n", tenMb)},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        SaveData record;
        record.money = 500;
        record.rank = 1;
        record.name2 = n.name;
        // The handler below holds this text by reference, so it is declared before the game and
        // outlives it.
        const std::string text = toJson(record);
        test::TestGame g = test::startedGame();
        ASSERT_TRUE(g.game);
        g.http->handler = [&text](const FakeHttp::Sent& s, HttpRequest& r) {
            if (s.url.ends_with("/vault/db/lognew3.php")) r.body = text;
        };
        sdl::InputRouter input(*g.game);
        ASSERT_TRUE(g->press("podklbut").ok());
        g.frames(5);
        // A record this large is read off the frame thread: the frames go on until it is in.
        const auto start = std::chrono::steady_clock::now();
        // Each pass sleeps briefly to leave the reading thread time, then runs a frame. The
        // two-minute limit only ends the wait; a record that never came in fails at the name check
        // below.
        while (recordSync(*g.game).reading() &&
               std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g.frames(1);
        }
        g.frames(2);
        ASSERT_EQ(g.prefs->getString(keys::AnotherName), n.name) << "the fetch was applied";
        Element* shown = g->scene().findByName("playername");
        ASSERT_TRUE(shown && shown->label);
        EXPECT_EQ(shown->label->text, n.name) << "the label keeps the whole name";

        auto frame = window->screen->capture(g->scene(), input.state());
        ASSERT_TRUE(frame.ok()) << frame.error();
        const Rect r = shown->worldRect();
        // There is no frame without the name to compare with, so a pixel counts as ink when its
        // red is above 128.
        int ink = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
                ink += frame->at(x, y).r > 128 ? 1 : 0;
        EXPECT_GT(ink, 0) << "the start of the name is drawn";

        // A save puts the name back as it came.
        g->slot<SaveLoad>().get()->Saving();
        auto saved = fromJson(g.prefs->getString(keys::SaveDataKey));
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(saved->name2, n.name);
    }
}

// 测 takes three bytes, so none, one or two bytes in front shift the characters against the head's
// limit: a cut at a fixed byte would split a character in two of the three strings. The ellipsis
// counts towards the limit as well.
TEST(LongText, WhatIsDrawnOfALongTextEndsOnAWholeCharacter) {
    const std::string cjk = repeated("测", sdl::kMaxDrawnBytes * 2);
    for (const std::string& s : {cjk, "a" + cjk, "ab" + cjk}) {
        const std::string head = sdl::drawnText(s), tail = sdl::drawnTail(s);
        EXPECT_LE(head.size(), sdl::kMaxDrawnBytes);
        EXPECT_LE(tail.size(), sdl::kMaxDrawnBytes);
        EXPECT_TRUE(head.ends_with("测\u2026")) << "cut before a whole character";
        EXPECT_TRUE(tail.starts_with("\u2026测"));
    }
    EXPECT_EQ(sdl::drawnText("short"), "short");
}

// Short lines are rendered before they are measured; one wider than its box must still wrap.
TEST(LongText, AShortTextWiderThanItsBoxWrapsAndOneThatFitsStaysOneLine) {
    auto window = test::OffscreenScreen::open();
    ASSERT_TRUE(window.ok()) << window.error();
    sdl::TextCache& text = window->screen->text();
    const int line = text.lineHeight(30, false);
    const struct {
        const char* text;
        int maxWidth;
        bool wraps;
    } cases[] = {
        {"Bob: hello", 1000, false},
        {"Bob: hello", 0, false},
        {"Bob: hello there, how are you today", 160, true},
        {"Bob: hello\nEve: hi", 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.maxWidth));
        for (bool asLine : {false, true}) {
            const sdl::TextKey key{c.text, 30, 0xFFFFFFFF, false, c.maxWidth, Align::Left};
            const sdl::TextTexture* t = asLine ? text.line(key) : text.get(key);
            ASSERT_TRUE(t);
            // A width of 0 sets no limit, so there is nothing to check it against.
            if (c.maxWidth > 0) {
                EXPECT_LE(t->w, c.maxWidth);
            }
            if (c.wraps) {
                // A line break counts as wrapping too: "Bob: hello" and "Eve: hi" fit in 1000 but
                // still need two lines.
                EXPECT_GE(t->h, 2 * line);
            } else {
                EXPECT_EQ(t->h, line);
            }
        }
    }
}

}  // namespace
}  // namespace caseroll
