/*
 * Checks ItemText against std::string, which serves as the reference for each expected value. The
 * lengths in kLengths are run through copying, moving, assignment and self-assignment, and a last
 * test covers comparison and joining.
 */
#include "rules/item_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace caseroll {
namespace {

// Lengths on both sides of what is held in place, and the empty text.
const std::vector<std::size_t> kLengths = {0, 1, 15, 16, 46, 47, 48, 49, 200};

// The characters repeat every seven places, so a shifted or cut copy doesn't pass for the right
// one. Starting from 'a' or 'K' gives texts with no letter in common.
std::string textOf(std::size_t n, char c) {
    std::string s(n, c);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(c + i % 7);
    return s;
}

TEST(ItemText, HoldsEveryLengthThroughCopiesMovesAndAssignments) {
    for (std::size_t a : kLengths) {
        // Pairing each length with each other one assigns short over long, long over short and
        // equal over equal.
        for (std::size_t b : kLengths) {
            const std::string sa = textOf(a, 'a'), sb = textOf(b, 'K');
            ItemText x(sa);
            EXPECT_EQ(x, sa);
            EXPECT_EQ(x.size(), a);
            EXPECT_EQ(x.c_str()[a], '\0') << a;
            ItemText y(sb);
            ItemText copy = x;
            y = copy;
            EXPECT_EQ(y, sa) << a << " over " << b;
            ItemText moved = std::move(copy);
            EXPECT_EQ(moved, sa);
            // A moved-from ItemText must be empty, which is more than std::string promises.
            EXPECT_TRUE(copy.empty());
            ItemText z(sb);
            z = std::move(moved);
            EXPECT_EQ(z, sa) << a << " over " << b;
            z = sb;
            EXPECT_EQ(z, sb);
            EXPECT_EQ(z.str(), sb);
        }
    }
}

TEST(ItemText, TakesAPartOfItselfAndItselfWhole) {
    for (std::size_t n : kLengths) {
        const std::string s = textOf(n, 'a');
        ItemText t(s);
        const ItemText& same = t;
        t = same;
        EXPECT_EQ(t, s);
        // The view points into t's own storage, so the assignment must not overwrite or free those
        // characters before it has read them. For 49 characters, the last 25 move to the front.
        t = std::string_view(t).substr(n / 2);
        EXPECT_EQ(t, s.substr(n / 2)) << n;
    }
}

TEST(ItemText, ComparesAndJoinsAsItsText) {
    const ItemText a("ember_fang"), b("ember_fang"), c(std::string(60, 'z'));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, "ember_fang");
    EXPECT_EQ(std::string("ember_fang"), a);
    EXPECT_LT(a, c);
    EXPECT_EQ("Sprites/" + a, "Sprites/ember_fang");
    EXPECT_EQ(a + "_large", "ember_fang_large");
}

}  // namespace
}  // namespace caseroll
