#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace caseroll {
namespace {

// Without a session the History panel says so, and its seed controls say so too instead of
// sending anything or doing nothing.
TEST(HistoryPanel, WithoutASessionTheSeedControlsSayItNeedsAConnection) {
    auto t = test::startedGame();
    ASSERT_TRUE(t.game);
    t.services->token.clear();
    ASSERT_TRUE(t->press("profiletab").ok());
    ASSERT_TRUE(t->press("historybut").ok());
    auto text = [&](const char* name) { return ElementRef(t->scene().findByName(name)).text(); };
    EXPECT_EQ(text("historyrow0"), "History needs a connection");
    Element* field = t->scene().findByName("historyseedfield");
    ASSERT_TRUE(field && field->input);
    field->input->text = "my seed";
    const std::size_t sentBefore = t.http->sent.size();
    for (const char* control : {"historyseedset", "historyrotate"}) {
        ASSERT_TRUE(t->press(control).ok());
        EXPECT_EQ(text("historycheck"), "History needs a connection") << control;
    }
    t.frames(5);
    EXPECT_EQ(t.http->sent.size(), sentBefore) << "nothing sent";
}

}  // namespace
}  // namespace caseroll
