/*
 * Exercises time spans, calendar text, seeded random numbers and the SQLite preference store
 * directly, with no game around them. The store tests work on real files: they write inside a
 * scope, let the store go at its end, and open the same path again, so what they read back has
 * been through the disk. The damage test first builds a healthy file and then derives its broken
 * variants from those bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/random/random.hpp"
#include "platform/store/sqlite_preference_store.hpp"
#include "platform/time/date_time.hpp"

namespace caseroll {
namespace {

TEST(TimeSpan, ComponentsOfANegativeSpanAreNegative) {
    // 39600 + 3540 + 30 is 43170 seconds, or 719.5 minutes. Components cut toward zero and each
    // carries the sign, so the span is -11 h -59 min -30 s, not -12 h with a positive remainder.
    const TimeSpan s = TimeSpan::fromSeconds(-(11 * 3600 + 59 * 60 + 30));
    EXPECT_EQ(s.hours(), -11);
    EXPECT_EQ(s.minutes(), -59);
    EXPECT_EQ(s.seconds(), -30);
    EXPECT_DOUBLE_EQ(s.totalMinutes(), -719.5);
    const TimeSpan day = TimeSpan::fromHours(25.5);
    EXPECT_EQ(day.days(), 1);
    EXPECT_EQ(day.hours(), 1);
    EXPECT_EQ(day.minutes(), 30);
    EXPECT_DOUBLE_EQ(day.totalHours(), 25.5);
}

TEST(DateTime, TextFormReadsBackAndRejectsOtherText) {
    const DateTime t = DateTime::fromCivil(2024, 2, 29, 23, 5, 9);
    EXPECT_EQ(t.toText(), "2024-02-29 23:05:09");
    EXPECT_EQ(DateTime::parse(t.toText()), t);
    // From 23:05:09 to midnight is 3291 seconds. The difference also shows that the leap day is
    // followed directly by March 1.
    EXPECT_EQ((DateTime::fromCivil(2024, 3, 1) - t).totalSeconds(), 3600 - 5 * 60 - 9);
    // In turn: no text, a day February lacks, a wrong separator, a short year, an hour past 23,
    // and a valid text with one character too many.
    for (const char* bad : {"", "2024-02-30 00:00:00", "2024-02-29T23:05:09", "24-02-29 23:05:09",
                            "2024-02-29 24:00:00", "2024-02-29 23:05:09x"})
        EXPECT_FALSE(DateTime::parse(bad).has_value()) << bad;
}

TEST(Random, StaysInRangeAndRepeatsForASeed) {
    SeededRandom a(42), b(42);
    for (int i = 0; i < 10000; ++i) {
        const int v = a.range(0, 1000);
        EXPECT_EQ(v, b.range(0, 1000));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1000);
        const float f = a.range(3.0f, 3.5f);
        // The result is dropped, but the draw keeps b at the same point of its sequence as a;
        // without it the next integer comparison would be between different draws.
        b.range(3.0f, 3.5f);
        ASSERT_GE(f, 3.0f);
        // The float range may return its upper bound, while the integer range above stops short of
        // it.
        ASSERT_LE(f, 3.5f);
    }
    // Equal bounds leave nothing to choose from, and the bound itself comes back.
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(SqlitePreferenceStore, KeepsValuesAcrossReopenUntilEmptied) {
    const auto path = std::filesystem::temp_directory_path() / "caseroll_prefs_test.sqlite";
    // A file left by an earlier run would bring its old values into this one. Removing a missing
    // file is not an error.
    std::filesystem::remove(path);
    {
        auto store = SqlitePreferenceStore::open(path.string());
        ASSERT_TRUE(store.ok()) << store.error();
        (*store)->setInt("Coins", 250);
        (*store)->setString("AnotherName", "O'Brien; DROP TABLE prefs");
        (*store)->setString("Coins2", "");
    }
    {
        auto store = SqlitePreferenceStore::open(path.string());
        ASSERT_TRUE(store.ok());
        EXPECT_EQ((*store)->getInt("Coins"), 250);
        // The quote and the semicolon must come back unchanged, so a value must never be spliced
        // raw into an SQL statement.
        EXPECT_EQ((*store)->getString("AnotherName"), "O'Brien; DROP TABLE prefs");
        // An empty text is still a stored value, distinct from a key that was never set.
        EXPECT_TRUE((*store)->exists("Coins2"));
        EXPECT_EQ((*store)->getInt("AnotherName"), 0) << "a text reads 0 as an integer";
        (*store)->deleteAll();
    }
    auto store = SqlitePreferenceStore::open(path.string());
    EXPECT_FALSE((*store)->exists("Coins"));
    std::filesystem::remove(path);
}

// Binary mode keeps the comparison exact to the byte. A file that can't be opened yields an empty
// string.
std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A damaged store is set aside as it is, never written over, and the game starts on an empty
// one: the server holds the progress.
TEST(SqlitePreferenceStore, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    namespace fs = std::filesystem;
    // mkdtemp writes the real name over the X characters in place, so this must be a writable
    // array, and it names the directory from then on.
    char made[] = "/tmp/caseroll_prefs_XXXXXX";
    ASSERT_TRUE(::mkdtemp(made));
    const fs::path path = fs::path(made) / "prefs.sqlite";
    std::string healthy;
    {
        auto store = SqlitePreferenceStore::open(path.string());
        ASSERT_TRUE(store.ok()) << store.error();
        for (int i = 0; i < 400; ++i)
            (*store)->setString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // Read only after the scope above has released the store, so that the rows are in the main
    // file and not in a side file.
    healthy = bytesOf(path);
    ASSERT_GT(healthy.size(), 8192u);
    // The garbled variant swaps just the first 15 bytes, the length of the replacement text, and
    // leaves the rest of the database intact.
    const struct {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"not a database", "this is not an SQLite file, it is a note"},
        {"truncated", healthy.substr(0, healthy.size() / 3)},
        {"a garbled header", "SQLite format 2" + healthy.substr(15)},
    };
    int round = 0;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // Side files from the previous round belong to another database and must not be combined
        // with the bytes written next.
        fs::remove(path.string() + "-wal");
        fs::remove(path.string() + "-shm");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.bytes;
        auto store = SqlitePreferenceStore::open(path.string());
        ASSERT_TRUE(store.ok()) << store.error();
        // Earlier copies stay in the directory, so the names run .damaged, .damaged-2, .damaged-3.
        // The increment happens in the condition, before round is put into the text.
        const std::string aside =
            path.string() + ".damaged" + (++round > 1 ? "-" + std::to_string(round) : "");
        EXPECT_EQ((*store)->setAside(), aside);
        EXPECT_EQ(bytesOf(aside), d.bytes) << "kept as it was";
        // key1 was in the healthy file, so finding it here would mean that old content had leaked
        // into the new store.
        EXPECT_FALSE((*store)->exists("key1"));
        (*store)->setInt("Coins", 7);
        store = SqlitePreferenceStore::open(path.string());
        ASSERT_TRUE(store.ok()) << store.error();
        EXPECT_EQ((*store)->getInt("Coins"), 7) << "the new store works";
        EXPECT_EQ((*store)->setAside(), "");
    }
    fs::remove_all(made);
}

}  // namespace
}  // namespace caseroll
