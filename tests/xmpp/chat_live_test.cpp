/*
 * Plays whole games against a real Prosody chat server, which each test starts afresh, and checks
 * what the players see in their chat logs. Games and bare Listener clients run on the test's own
 * thread, so nothing arrives at a game unless its frames are stepped; the waits therefore step
 * everyone concerned until a condition holds. Most checks that something did not arrive first wait
 * for a later message, since the room delivers in order. The helpers press the same controls a
 * player would.
 */
#include <gtest/gtest.h>

#include "chat/chat_manager.hpp"
#include "state/pref_keys.hpp"
#include "support/live_chat.hpp"
#include "support/prosody_server.hpp"

namespace caseroll::test {
namespace {

bool connected(TestGame& t) {
    return t->slot<ChatManager>()->isConnected();
}

// Only presses the tab and does not wait, for tests that look at the cover and status before the
// first frame.
void open(TestGame& t) {
    ASSERT_TRUE(t->press("chattab").ok());
}

// Opens the tab and waits for the join and for its "joined." to have gone out and back.
::testing::AssertionResult openAndJoin(TestGame& t) {
    if (!t->press("chattab").ok()) return ::testing::AssertionFailure() << "no chat tab";
    const bool joined =
        stepUntil([&] { t.frames(1); },
                  [&] {
                      // Being connected is not enough: the message must also have come back from
                      // the channel, which shows that the room passes messages on.
                      if (!connected(t)) return false;
                      for (const auto& [sender, message] :
                           t->slot<ChatManager>()->client()->keptMessages("general"))
                          if (message == "joined.") return true;
                      return false;
                  });
    if (joined) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no join; connected " << connected(t) << ", the game's log:\n"
           << ::testing::PrintToString(t->log().lines());
}

// Goes through the input field and the send button, so commands and private messages take the same
// way as plain text.
void type(TestGame& t, const std::string& text) {
    t->scene().findByName("chatinput")->input->text = text;
    ASSERT_TRUE(t->press("chatsend").ok());
}

bool logHas(TestGame& t, const std::string& line) {
    // Compares whole lines, so a message with another prefix or some text added does not count.
    for (const auto& l : logLines(t))
        if (l == line) return true;
    return false;
}

// Steps every game given until `done` holds.
bool stepAll(std::initializer_list<TestGame*> games, const std::function<bool()>& done) {
    return stepUntil(
        [&] {
            // One frame each per round, so sender and receiver both move on while the condition is
            // awaited.
            for (TestGame* g : games) g->frames(1);
        },
        done);
}

// The framework makes a new fixture for each test, so no test sees the room history of another. A
// failed start in SetUp keeps the test body from running.
struct LiveChat : ::testing::Test {
    void SetUp() override {
        server = ProsodyServer::start();
        ASSERT_TRUE(server);
    }
    int port() const { return server->port(); }
    // Outlives the games and listeners, which are locals of the test body and are destroyed before
    // the fixture.
    std::unique_ptr<ProsodyServer> server;
};

TEST_F(LiveChat, TwoPlayersSeeEachOthersMessagesAsNameColonTextLines) {
    TestGame anna = liveChatGame(port(), "Anna");
    anna.prefs->setString(keys::AnotherName, "");  // present but empty: "username" counts
    TestGame bob = liveChatGame(port(), "Robert");
    bob.prefs->setString(keys::AnotherName, "Bob");
    // Opened without waiting, as the cover and the spinner must show at once and go only with the
    // connection.
    open(anna);
    EXPECT_TRUE(anna->scene().findByName("blockimage")->shown());
    EXPECT_TRUE(anna->scene().findByName("loadcirclechat")->shown());
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return connected(anna); }))
        << server->logTail();
    EXPECT_FALSE(anna->scene().findByName("blockimage")->shown());
    EXPECT_FALSE(anna->scene().findByName("loadcirclechat")->shown());
    // Joins after Anna is connected, so that she hears his "joined." as well.
    ASSERT_TRUE(openAndJoin(bob));

    type(bob, "hello there");
    ASSERT_TRUE(stepAll({&anna, &bob}, [&] { return logHas(anna, "Bob: hello there"); }))
        << ::testing::PrintToString(logLines(anna));
    // No more waiting is needed: both join lines went out before the greeting that has already
    // arrived.
    EXPECT_TRUE(logHas(anna, "Anna: joined."));
    EXPECT_TRUE(logHas(anna, "Bob: joined."));
    EXPECT_TRUE(stepAll({&anna, &bob}, [&] { return logHas(bob, "Bob: hello there"); }))
        << "the sender's own message comes back from the channel";
}

TEST_F(LiveChat, MessagesOfOneDeliveryArriveAsLinesInOrderAndAJoinShowsTheLastTen) {
    Listener eve(port(), "Eve");
    ASSERT_TRUE(eve.join());
    // Twelve messages are two more than a join shows, so m1 and m2 must be missing from Anna's
    // log.
    for (int i = 1; i <= 12; ++i) eve.client().publishMessage("general", "m" + std::to_string(i));
    // Eve's own copies coming back prove that the room holds all twelve before Anna joins.
    ASSERT_TRUE(eve.waitFor("Eve", 12));

    TestGame anna = liveChatGame(port(), "Anna");
    ASSERT_TRUE(openAndJoin(anna));
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return logHas(anna, "Eve: m12"); }));
    std::vector<std::string> expected;
    for (int i = 3; i <= 12; ++i) expected.push_back("Eve: m" + std::to_string(i));
    std::vector<std::string> lines = logLines(anna);
    // Anna's own "joined." may follow the history, so only the first ten lines count. The minimum
    // keeps a shorter log from being padded with empty lines, which would blur the failure text.
    lines.resize(std::min<std::size_t>(lines.size(), 10));
    EXPECT_EQ(lines, expected) << "the join's history: the last ten messages, oldest first";

    // Two messages sent while the game does not step reach it in one read.
    eve.client().publishMessage("general", "first");
    eve.client().publishMessage("general", "second");
    // Counts all of Eve's messages, 12 + 2 = 14. Anna's game is not stepped during this wait, so
    // both messages are sent before her next read.
    ASSERT_TRUE(eve.waitFor("Eve", 14));
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return logHas(anna, "Eve: second"); }));
    lines = logLines(anna);
    // Stops the test here when the log is too short, as end() - 2 would then point before its
    // start.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Eve: first", "Eve: second"}));
}

TEST_F(LiveChat, AnnaDashTextReachesOnlyAnnaAndTwoDashesGoToTheChannelWhole) {
    TestGame bob = liveChatGame(port(), "Bob");
    ASSERT_TRUE(openAndJoin(bob));
    Listener anna(port(), "Anna"), cara(port(), "Cara");
    ASSERT_TRUE(anna.join());
    ASSERT_TRUE(cara.join());

    // With exactly one dash the part before it is the reader and the rest the text: "Anna" and
    // "hello". Two dashes, as in the next message, make it an ordinary channel message.
    type(bob, "Anna-hello");
    type(bob, "red-hot-knife");
    // Nobody receives without being stepped, so the sender and both listeners move together.
    auto step = [&] {
        bob.frames(1);
        anna.step();
        cara.step();
    };
    // Waits for the private message and both channel copies, since they travel by different ways
    // and may come in either order.
    ASSERT_TRUE(stepUntil(step,
                          [&] {
                              return anna.from("Bob").size() == 1 && cara.from("Bob").size() == 1 &&
                                     !anna.privates.empty();
                          }))
        << ::testing::PrintToString(bob->log().lines())
        << ::testing::PrintToString(anna.from("Bob"));
    ASSERT_EQ(anna.privates.size(), 1u);
    EXPECT_EQ(anna.privates[0].sender, "Bob");
    EXPECT_EQ(anna.privates[0].message, "hello");
    EXPECT_TRUE(cara.privates.empty());
    EXPECT_EQ(anna.from("Bob"), std::vector<std::string>{"red-hot-knife"});
    EXPECT_EQ(cara.from("Bob"), std::vector<std::string>{"red-hot-knife"});
    // Bob's later channel message has come back by now, so a private text sent to the channel
    // would already be in his log.
    ASSERT_TRUE(stepUntil(step, [&] { return logHas(bob, "Bob: red-hot-knife"); }));
    for (const auto& line : logLines(bob)) EXPECT_EQ(line.find("hello"), std::string::npos) << line;
}

// Three players of the game on the deployed server: a private message reaches only its
// reader, marked as private and from whom; one to a name not in the room tells the sender.
TEST_F(LiveChat, APrivateMessageReachesOnlyItsReaderAndARefusedOneTellsTheSender) {
    TestGame a = liveChatGame(port(), "PlayerA");
    TestGame b = liveChatGame(port(), "PlayerB");
    TestGame c = liveChatGame(port(), "PlayerC");
    // Before the chat has connected nothing can go out, and the sender is told.
    c->slot<ChatManager>()->SendMessage3("PlayerA-too early");
    // C's tab has not been opened, so the message cannot leave. The sender learns it from a line
    // in the log, which is waited for over frames.
    ASSERT_TRUE(
        stepUntil([&] { c.frames(1); },
                  [&] { return logHas(c, "The private message to PlayerA was not delivered."); }))
        << ::testing::PrintToString(logLines(c));
    for (TestGame* g : {&a, &b, &c}) ASSERT_TRUE(openAndJoin(*g));
    // C joined last, so once A sees that line all three are in the room and the private message
    // has a reader.
    ASSERT_TRUE(stepAll({&a, &b, &c}, [&] { return logHas(a, "PlayerC: joined."); }));

    type(a, "PlayerB-psst, want to trade?");
    // Sent to everybody after the private message: once C shows the marker, a private text that
    // went to the room would have reached C before it.
    type(a, "marker");
    ASSERT_TRUE(stepAll({&a, &b, &c}, [&] {
        return logHas(b, "PlayerA: marker") && logHas(c, "PlayerA: marker") &&
               logHas(a, "PlayerA: marker");
    }));
    // Waited for on its own, as the private message need not arrive before the marker.
    ASSERT_TRUE(stepAll({&a, &b, &c},
                        [&] { return logHas(b, "From PlayerA (private): psst, want to trade?"); }))
        << ::testing::PrintToString(logLines(b)) << ::testing::PrintToString(a->log().lines())
        << server->logTail();
    for (const auto& line : logLines(c)) EXPECT_EQ(line.find("psst"), std::string::npos) << line;

    // The answer goes the other way, so A is checked as a reader as well as a sender.
    type(b, "PlayerA-sure, later");
    ASSERT_TRUE(stepAll({&a, &b, &c}, [&] {
        return logHas(a, "From PlayerB (private): sure, later");
    })) << ::testing::PrintToString(logLines(a));

    // No one in the room has this name. The refusal must come back to A as a line, and the text
    // must not be sent to the others instead.
    type(a, "Nobody-are you there?");
    ASSERT_TRUE(stepAll({&a, &b, &c}, [&] {
        return logHas(a, "Nobody is not in the chat: the private message was not delivered.");
    })) << ::testing::PrintToString(logLines(a));
    for (TestGame* g : {&b, &c})
        for (const auto& line : logLines(*g))
            EXPECT_EQ(line.find("are you there"), std::string::npos) << line;
}

TEST_F(LiveChat, CommandsAndAnEmptyInputSendNothingAndClearEmptiesTheLog) {
    TestGame bob = liveChatGame(port(), "Bob");
    ASSERT_TRUE(openAndJoin(bob));
    Listener cara(port(), "Cara");
    ASSERT_TRUE(cara.join());
    // The marker is typed last: when it reaches Cara, anything the three inputs before it had sent
    // would stand ahead of it in her list.
    for (const char* typed : {"", "/", "/other", "marker"}) type(bob, typed);
    auto step = [&] {
        bob.frames(1);
        cara.step();
    };
    ASSERT_TRUE(stepUntil(step, [&] { return logHas(bob, "Bob: marker"); }));
    ASSERT_TRUE(stepUntil(step, [&] { return !cara.from("Bob").empty(); }));
    EXPECT_EQ(cara.from("Bob"), std::vector<std::string>{"marker"})
        << "only the plain text was sent";
    // Makes sure there is something to clear, or the empty result below would prove nothing.
    ASSERT_FALSE(bob->slot<ChatManager>()->client()->keptMessages("general").empty());

    type(bob, "/clear");
    // Read without stepping a frame: the command empties the shown lines and the client's kept
    // messages at once.
    EXPECT_TRUE(logLines(bob).empty());
    EXPECT_TRUE(bob->slot<ChatManager>()->client()->keptMessages("general").empty());
    cara.client().publishMessage("general", "after");
    ASSERT_TRUE(stepUntil(step, [&] { return !logLines(bob).empty(); }));
    // The new message stands alone, so the cleared lines do not come back with the next one.
    EXPECT_EQ(logLines(bob), std::vector<std::string>{"Cara: after"});
}

TEST_F(LiveChat, AStoppedServerClearsTheConnectionAndTheNextOpeningConnectsAgain) {
    TestGame anna = liveChatGame(port(), "Anna");
    ASSERT_TRUE(openAndJoin(anna));
    type(anna, "before the restart");
    // The message coming back shows that the room has it before the server stops, which the
    // history check at the end relies on.
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); },
                          [&] { return logHas(anna, "Anna: before the restart"); }));

    server->stop();
    // The game has no other sign of the stop than its own connection, and it notices the loss only
    // while frames run.
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return !connected(anna); }));
    // Opening the tab while the server is down fails, and the cover goes again.
    open(anna);
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); },
                          [&] { return !anna->scene().findByName("blockimage")->shown(); }));
    EXPECT_FALSE(connected(anna));

    // Anna's game still uses the port it was built with, so the server has to answer on the same
    // one again.
    ASSERT_TRUE(server->restart()) << server->logTail();
    ASSERT_TRUE(openAndJoin(anna)) << server->logTail();
    // The room and its history outlived the restart.
    TestGame bob = liveChatGame(port(), "Bob");
    ASSERT_TRUE(openAndJoin(bob));
    // Bob's game is new and was not there before the restart, so this line can only come from the
    // history the room kept.
    ASSERT_TRUE(stepAll({&anna, &bob}, [&] { return logHas(bob, "Anna: before the restart"); }))
        << ::testing::PrintToString(logLines(bob));
}

// Without a chat server the tab says it cannot connect, and once the server is up the game
// joins by itself, without the tab being opened again.
TEST_F(LiveChat, WithoutAServerTheTabSaysSoAndJoinsByItselfOnceOneAnswers) {
    // Stopped before the game exists, so its very first attempt fails.
    server->stop();
    TestGame anna = liveChatGame(port(), "Anna");
    open(anna);
    // A hidden label reads as an empty text, so the expectation of "" further down also accepts a
    // label that still holds words but is not shown.
    const auto status = [&] {
        const Element* e = anna->scene().findByName("chatstatus");
        return e->shownInHierarchy() ? e->label->text : std::string();
    };
    EXPECT_EQ(status(), "Connecting to the chat\u2026");
    // The text changes only when the attempt has failed, so this wait covers the whole first try.
    ASSERT_TRUE(stepUntil(
        [&] { anna.frames(1); },
        [&] { return status() == "Could not join the chat. Trying again by itself\u2026"; }))
        << ::testing::PrintToString(anna->log().lines());
    EXPECT_FALSE(anna->scene().findByName("blockimage")->shown());

    ASSERT_TRUE(server->restart()) << server->logTail();
    // Nothing is pressed after the restart: only the game's own retry can bring the connection up.
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return connected(anna); }))
        << ::testing::PrintToString(anna->log().lines());
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(anna->scene().findByName("loadcirclechat")->shown());
    ASSERT_TRUE(stepUntil([&] { anna.frames(1); }, [&] { return logHas(anna, "Anna: joined."); }));
}

TEST_F(LiveChat, ATakenNicknameJoinsUnderTheNameAndAShortNumber) {
    TestGame first = liveChatGame(port(), "Twin");
    TestGame second = liveChatGame(port(), "Twin");
    ASSERT_TRUE(openAndJoin(first));
    // The first game still holds "Twin", so the room refuses that name and the second must get in
    // under another one.
    ASSERT_TRUE(openAndJoin(second)) << "the spinner does not stay up";
    EXPECT_FALSE(second->scene().findByName("loadcirclechat")->shown());
    std::string numbered;
    ASSERT_TRUE(stepAll({&first, &second}, [&] {
        // Looked for in the first game's log, which shows the name as others see it. The plain
        // "Twin: joined." is the first player's own line and is passed over.
        for (const auto& l : logLines(first))
            if (l.starts_with("Twin") && l.ends_with(": joined.") && l != "Twin: joined.")
                numbered = l;
        return !numbered.empty();
    })) << ::testing::PrintToString(logLines(first));
    // Cuts off the 4 letters of the name and the 9 characters of ": joined.". For "Twin482:
    // joined.", 16 characters long, 16 - 4 - 9 = 3 are left: "482".
    const std::string digits =
        numbered.substr(4, numbered.size() - 4 - std::string(": joined.").size());
    EXPECT_GE(digits.size(), 2u);
    EXPECT_LE(digits.size(), 3u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << numbered;
}

TEST_F(LiveChat, HostileMessagesLeaveTheGameRunningAndTheLogBounded) {
    TestGame anna = liveChatGame(port(), "Anna");
    ASSERT_TRUE(openAndJoin(anna));
    Listener mallory(port(), "Mallory");
    ASSERT_TRUE(mallory.join());
    mallory.client().publishMessage("general", std::string(100 * 1024, 'A'));
    // Line breaks that try to start a line in Anna's name, a tab and two control characters in
    // UTF-8. The literal is split because a hex escape takes in every hex digit after it: "\x85c1"
    // would be read as one escape.
    mallory.client().publishMessage("general",
                                    "one\r\nAnna: forged\ttab\xc2\x85"
                                    "c1\xc2\x9b"
                                    "31m");
    // The bytes FF and FE never occur in UTF-8. The messages after this one must still arrive, so
    // it may not cost either side its connection.
    mallory.client().publishMessage("general", "bad \xff\xfe bytes");
    for (int i = 0; i < 510; ++i)
        mallory.client().publishMessage("general", "spam " + std::to_string(i));
    auto step = [&] {
        anna.frames(1);
        mallory.step();
    };
    // The last of the 510 numbered messages is the sign that all have been handled; so many need a
    // limit of their own in place of the default.
    ASSERT_TRUE(stepUntil(
        step, [&] { return logHas(anna, "Mallory: spam 509"); }, 40))
        << server->logTail();
    const std::vector<std::string> lines = logLines(anna);
    // Equal, not just at most: the log has filled up and dropped its oldest lines.
    EXPECT_EQ(lines.size(), ChatManager::kLogLines);
    for (const auto& l : lines) {
        // A long message is cut to 1000 characters. With "Mallory: " and the three bytes of the
        // ellipsis that makes 9 + 1000 + 3 = 1012, which leaves some room below the limit.
        EXPECT_LE(l.size(), 1100u);
        EXPECT_EQ(l.find_first_of("\r\n\t"), std::string::npos);
    }
    // The long and the controlled ones left the log with the oldest lines; drawn, they were
    // plain text, as a game that kept everything shows.
    TestGame late = liveChatGame(port(), "Late");
    ASSERT_TRUE(openAndJoin(late));
    // Sent again with no flood behind them, so that the long and the controlled message are still
    // in the log when it is read.
    mallory.client().publishMessage("general", std::string(100 * 1024, 'B'));
    mallory.client().publishMessage("general",
                                    "one\r\nAnna: forged\ttab\xc2\x85"
                                    "c1");
    ASSERT_TRUE(stepUntil(
        [&] {
            late.frames(1);
            // Mallory is stepped too, as her client sends the long message from the same thread.
            mallory.step();
        },
        [&] { return logHas(late, "Mallory: oneAnna: forgedtabc1"); }));
    EXPECT_TRUE(logHas(late, "Mallory: " + std::string(1000, 'B') + "\u2026"));
    // Compares whole lines: the words may stand inside Mallory's line but not as a line of their
    // own.
    EXPECT_FALSE(logHas(late, "Anna: forged"));
    // A last message there and back shows that Anna's connection came through the flood.
    type(anna, "still here");
    EXPECT_TRUE(
        stepUntil([&] { anna.frames(1); }, [&] { return logHas(anna, "Anna: still here"); }));
}

TEST_F(LiveChat, ANicknameTheRoomRefusesEndsTheWaitAndTheTabCanBeOpenedAgain) {
    // A left-to-right mark is not allowed in a nickname.
    TestGame t = liveChatGame(port(), "Bad\u200EName");
    open(t);
    ASSERT_TRUE(t->scene().findByName("blockimage")->shown());
    // A refusal is an end of the wait like a successful join: if the cover stayed, the player
    // could not use the tab again.
    EXPECT_TRUE(stepUntil([&] { t.frames(1); },
                          [&] { return !t->scene().findByName("blockimage")->shown(); }))
        << ::testing::PrintToString(t->log().lines());
    EXPECT_FALSE(connected(t));
    // The log names the room, which tells a refused join from a server that cannot be reached.
    EXPECT_TRUE(t->log().contains("chat: cannot join general"))
        << ::testing::PrintToString(t->log().lines());
    // The same game goes on with a new name in its store, so the name must be read again at the
    // next opening and not kept from the first.
    t.prefs->setString(keys::AnotherName, "GoodName");
    EXPECT_TRUE(openAndJoin(t));
}

}  // namespace
}  // namespace caseroll::test
