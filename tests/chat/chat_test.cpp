/*
 * Drives the chat tab of a started test game against a fake chat client and checks both ends: the
 * requests the client records and what the tab shows. The tests press elements by name, then step
 * frames so that queued answers, messages and drops reach the chat manager. They cover joining,
 * routing of typed text, the log and its limit, retries after a lost connection, translated lines
 * and the cleaning of network text. Anything queued with a "Later" call needs at least one frame
 * before its effect can be checked.
 */
#include <gtest/gtest.h>

#include "chat/chat_manager.hpp"
#include "chat/chat_text.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct Chat {
    // The member t is initialised before this body runs, although it is declared below, so the
    // name is stored once the game has already started. Tests may still overwrite it, as long as
    // they do so before the tab is opened.
    Chat() { t.prefs->setString(keys::username, "Test"); }
    test::TestGame t = test::startedGame();
    Element* at(const char* name) { return t->scene().findByName(name); }
    bool shown(const char* name) { return at(name)->shownInHierarchy(); }
    std::string log() { return at("chatlog")->label->text; }
    FakeChatClient& client() { return *t.chat->client(); }
    // A failed ASSERT returns from this helper only, and the calling test carries on. The macro
    // also requires the function to return void.
    void open() { ASSERT_TRUE(t->press("chattab").ok()); }
    // Opens the tab and lets the service answer the connect and the join.
    void join() {
        open();
        t.frames(3);
        ASSERT_TRUE(t->slot<ChatManager>()->isConnected());
    }
    void send(const std::string& text) {
        at("chatinput")->input->text = text;
        ASSERT_TRUE(t->press("chatsend").ok());
    }
};

TEST(Chat, OpeningTheTabConnectsJoinsAndLiftsTheCoverOnceJoined) {
    Chat c;
    c.t.prefs->setString(keys::username, "Mira");
    // Holds back the answer to the join. The client is already Online and the request for
    // "general" is recorded, yet the cover must stay up until answerPending.
    c.client().answers = false;
    c.open();
    EXPECT_TRUE(c.shown("blockimage"));
    EXPECT_TRUE(c.shown("loadcirclechat"));
    EXPECT_TRUE(c.t->log().contains("Name: Mira"));
    EXPECT_EQ(c.client().connects, 1);
    EXPECT_EQ(c.client().auth.userId, "Mira");
    EXPECT_EQ(c.client().appId, "caseroll");
    EXPECT_EQ(c.client().status, ChatStatus::Online);
    ASSERT_EQ(c.client().subscribeRequests.size(), 1u);
    EXPECT_EQ(c.client().subscribeRequests[0].first, std::vector<std::string>{"general"});
    EXPECT_EQ(c.client().subscribeRequests[0].second, 10);

    // A second opening before the join connects again.
    c.open();
    EXPECT_EQ(c.client().connects, 2);

    c.client().answerPending();
    c.t.frames(2);
    EXPECT_TRUE(c.t->slot<ChatManager>()->isConnected());
    EXPECT_FALSE(c.shown("blockimage"));
    EXPECT_FALSE(c.shown("loadcirclechat"));
    ASSERT_FALSE(c.client().published.empty());
    // The manager announces itself in the channel. The echo of this message is why the logs in
    // later tests begin with "Test: joined."
    EXPECT_EQ(c.client().published[0], (std::pair<std::string, std::string>{"general", "joined."}));

    // Once joined, opening the tab does nothing more.
    const int connects = c.client().connects;
    c.open();
    EXPECT_EQ(c.client().connects, connects);
    EXPECT_FALSE(c.shown("blockimage"));
}

TEST(Chat, TheChatNameIsTheChosenNameUnlessThatIsEmpty) {
    struct Case {
        const char* another;  // null: absent
        const char* expected;
    };
    for (const Case& k :
         {Case{"Kestrel", "Kestrel"}, Case{"", "Player 7"}, Case{nullptr, "Player 7"}}) {
        Chat c;
        c.t.prefs->setString(keys::username, "Player 7");
        // An absent key and a stored empty string are separate cases, and both must fall back to
        // the username.
        if (k.another) c.t.prefs->setString(keys::AnotherName, k.another);
        c.open();
        EXPECT_EQ(c.client().auth.userId, k.expected) << (k.another ? k.another : "(absent)");
        EXPECT_EQ(c.t->slot<ChatManager>()->name(), k.expected);
    }
}

TEST(Chat, WhatIsTypedIsRoutedAsChannelMessagePrivateMessageOrCommand) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string typed;
        Pairs published, privates;
        std::string log;  // after the channel's echo; sending itself prints nothing
    };
    const std::string joined = "Test: joined.\r\n";
    // Exactly one hyphen makes a private message, split there without trimming: " Anna - hi there
    // " goes to " Anna ". Two hyphens, as in "red-hot-knife", give three parts and the text goes
    // to the channel whole. A lone "-" still counts as private, with an empty user and message. A
    // leading slash never reaches the channel here, even for an unknown command.
    const std::vector<Case> cases{
        {"hello all", {{"general", "hello all"}}, {}, joined + "Test: hello all\r\n"},
        {"Anna-hello", {}, {{"Anna", "hello"}}, joined},
        {" Anna - hi there ", {}, {{" Anna ", " hi there "}}, joined},
        {"red-hot-knife", {{"general", "red-hot-knife"}}, {}, joined + "Test: red-hot-knife\r\n"},
        {"-", {}, {{"", ""}}, joined},
        {"/clear", {}, {}, ""},
        {"/", {}, {}, joined},
        {"/other", {}, {}, joined},
        {"", {}, {}, joined},
    };
    for (const Case& k : cases) {
        Chat c;
        c.join();
        // Forgets the "joined." announcement so that the list holds only what this case sends. The
        // log keeps its line.
        c.client().published.clear();
        c.send(k.typed);
        EXPECT_EQ(c.client().published, k.published) << k.typed;
        Pairs privates;
        for (const auto& p : c.client().privates) privates.emplace_back(p.user, p.message);
        EXPECT_EQ(privates, k.privates) << k.typed;
        EXPECT_EQ(c.at("chatinput")->input->text, "") << k.typed;
        // The channel's echo arrives with this frame. Without it the log would lack the typed
        // line, because sending prints nothing by itself.
        c.t.frames(1);
        EXPECT_EQ(c.log(), k.log) << k.typed;
    }
}

TEST(Chat, MessagesOfGeneralArePrintedAsLinesInOrderAndOthersIgnored) {
    Chat c;
    c.join();
    c.client().deliverLater("general", {"Bob", "Eve"}, {"first", "second"});
    c.client().deliverLater("trade", {"Zed"}, {"elsewhere"});
    c.t.frames(1);
    EXPECT_EQ(c.log(), "Test: joined.\r\nBob: first\r\nEve: second\r\n");
}

TEST(Chat, ClearEmptiesTheLogAndTheMessagesTheClientKeeps) {
    Chat c;
    c.join();
    c.client().deliverLater("general", {"Bob"}, {"hi"});
    c.t.frames(1);
    ASSERT_FALSE(c.log().empty());
    ASSERT_FALSE(c.client().keptMessages("general").empty());
    c.send("/other");
    EXPECT_FALSE(c.log().empty());
    // The log is empty at once, with no frame in between. The later delivery then shows that
    // neither "joined." nor "hi" comes back with the next message.
    c.send("/clear");
    EXPECT_EQ(c.log(), "");
    EXPECT_TRUE(c.client().keptMessages("general").empty());
    c.client().deliverLater("general", {"Bob"}, {"again"});
    c.t.frames(1);
    EXPECT_EQ(c.log(), "Bob: again\r\n");
}

TEST(Chat, ClearBeforeJoiningEmptiesTheLogOnly) {
    Chat c;
    // Shows the panel directly instead of pressing the tab, which would connect.
    c.at("chatpan")->show();
    c.at("chatlog")->label->text = "old\r\n";
    c.send("/clear");
    EXPECT_EQ(c.log(), "");
    EXPECT_EQ(c.client().connects, 0);
}

TEST(Chat, ADisconnectionClearsTheConnectionAndTheNextOpeningConnectsAgain) {
    Chat c;
    c.t.prefs->setString(keys::username, "First");
    c.join();
    c.client().dropLater();
    c.t.frames(1);
    EXPECT_FALSE(c.t->slot<ChatManager>()->isConnected());
    // The username stays "First", so the second connection proves that the chosen name wins and is
    // looked up at each opening.
    c.t.prefs->setString(keys::AnotherName, "Second");
    c.open();
    EXPECT_EQ(c.client().connects, 2);
    EXPECT_EQ(c.client().auth.userId, "Second") << "the name is read afresh";
    c.t.frames(3);
    EXPECT_TRUE(c.t->slot<ChatManager>()->isConnected());
    EXPECT_EQ(c.t.chat->made, 1) << "one client for the whole run";
}

TEST(Chat, AFailedConnectionLiftsTheCoverSoTheTabCanBeOpenedAgain) {
    Chat c;
    c.client().answers = false;
    c.open();
    ASSERT_TRUE(c.shown("blockimage"));
    c.client().dropLater();
    c.t.frames(1);
    EXPECT_FALSE(c.shown("blockimage"));
    EXPECT_FALSE(c.shown("loadcirclechat"));
    EXPECT_TRUE(c.t->press("profiletab").ok()) << "the other tabs answer again";
}

// Without a chat server the tab says it is connecting, then that it cannot, and connects
// again by itself until the server answers.
TEST(Chat, AFailedConnectionSaysSoInTheTabAndIsTriedAgainByItself) {
    Chat c;
    c.client().answers = false;
    c.open();
    EXPECT_TRUE(c.shown("blockimage"));
    EXPECT_TRUE(c.shown("loadcirclechat"));
    ASSERT_TRUE(c.shown("chatstatus"));
    EXPECT_EQ(c.at("chatstatus")->label->text, "Connecting to the chat\u2026");
    c.client().dropLater();
    c.t.frames(1);
    EXPECT_FALSE(c.shown("blockimage"));
    ASSERT_TRUE(c.shown("chatstatus"));
    EXPECT_EQ(c.at("chatstatus")->label->text,
              "Could not join the chat. Trying again by itself\u2026");
    EXPECT_EQ(c.client().connects, 1);

    // Failing again, it waits longer each time.
    c.t.frames(510);
    EXPECT_EQ(c.client().connects, 2);
    EXPECT_TRUE(c.shown("loadcirclechat")) << "the retry shows its spinner while the tab is open";
    c.client().dropLater();
    // The first retry came within 510 frames, but after the second failure 600 frames pass without
    // one. It comes during the 500 that follow.
    c.t.frames(600);
    EXPECT_EQ(c.client().connects, 2);
    // Must be set before the third attempt starts, or its join would stay unanswered too.
    c.client().answers = true;
    c.t.frames(500);
    EXPECT_EQ(c.client().connects, 3);
    c.t.frames(3);
    EXPECT_TRUE(c.t->slot<ChatManager>()->isConnected());
    EXPECT_FALSE(c.shown("chatstatus"));
    EXPECT_FALSE(c.shown("blockimage"));
    EXPECT_FALSE(c.shown("loadcirclechat"));

    // A lost connection is said and tried again as well, on another tab without the cover.
    ASSERT_TRUE(c.t->press("profiletab").ok());
    c.client().dropLater();
    c.t.frames(1);
    EXPECT_FALSE(c.t->slot<ChatManager>()->isConnected());
    // 510 frames are enough again, so a successful join has put the wait back to its short length.
    c.t.frames(510);
    EXPECT_EQ(c.client().connects, 4);
    EXPECT_FALSE(c.shown("blockimage"));
    c.t.frames(3);
    EXPECT_TRUE(c.t->slot<ChatManager>()->isConnected());
}

// The chat's own lines are written in the player's language.
TEST(Chat, TheChatsOwnLinesFollowTheLanguage) {
    Chat c;
    // The game is already running, so the lines have to follow the language set at this point.
    c.t.prefs->setString(keys::Language, "German");
    c.client().answers = false;
    c.open();
    EXPECT_EQ(c.at("chatstatus")->label->text, "Verbindung zum Chat\u2026");
    c.client().dropLater();
    c.t.frames(1);
    EXPECT_EQ(c.at("chatstatus")->label->text,
              "Chat-Beitritt fehlgeschlagen. Neuer Versuch folgt von selbst\u2026");
    ChatManager& chat = *c.t->slot<ChatManager>().get();
    chat.privateMessageReceived("Anna", "hallo", "Anna:Test");
    // The reason picks the line: "item-not-found" says the user is not in the chat, while "not
    // connected" gives the general line about an undelivered message.
    chat.privateMessageRefused("Nobody", "item-not-found");
    chat.privateMessageRefused("Anna", "not connected");
    EXPECT_EQ(c.log(),
              "Von Anna (privat): hallo\r\n"
              "Nobody ist nicht im Chat: Die private Nachricht wurde nicht zugestellt.\r\n"
              "Die private Nachricht an Anna wurde nicht zugestellt.\r\n");
}

// A sender's name is a name even where it reads like a place holder of the line.
TEST(Chat, APrivateLineKeepsANameThatLooksLikeAPlaceHolder) {
    Chat c;
    // Filling in the name first and then searching the result for the text's place holder would
    // replace the sender "{text}" with the message.
    c.t->slot<ChatManager>()->privateMessageReceived("{text}", "{name}", "x");
    EXPECT_EQ(c.log(), "From {text} (private): {name}\r\n");
}

TEST(Chat, QuittingDisconnectsTheClient) {
    Chat c;
    c.join();
    c.t->quit();
    EXPECT_EQ(c.client().disconnects, 1);
    EXPECT_EQ(c.client().lastCause, ChatDisconnectCause::ClientQuit);
}

TEST(Chat, TheLogKeepsItsNewestFiveHundredLines) {
    Chat c;
    c.join();
    // With the "joined." line this makes 621 lines. Dropping the oldest 121, that line and Bob's 0
    // to 119, leaves 120 to 619, which is 500.
    for (int i = 0; i < 620; ++i) c.client().deliverLater("general", {"Bob"}, {std::to_string(i)});
    c.t.frames(1);
    const std::string log = c.log();
    std::size_t lines = 0;
    // Steps past both characters of each line end, so every one is counted once.
    for (std::size_t p = log.find("\r\n"); p != std::string::npos; p = log.find("\r\n", p + 2))
        ++lines;
    EXPECT_EQ(lines, ChatManager::kLogLines);
    EXPECT_EQ(log.rfind("Bob: 120\r\n", 0), 0u) << log.substr(0, 40);
    EXPECT_TRUE(log.ends_with("Bob: 619\r\n"));
}

TEST(Chat, NetworkTextIsDrawnAsPlainText) {
    struct Case {
        std::string raw, drawn;
    };
    const std::string longText(100 * 1024, 'x');
    // Control characters vanish, including line breaks, tab, DEL and the two-byte U+0085.
    // Malformed UTF-8 becomes U+FFFD: one for the cut sequence, but one per byte for the overlong
    // and surrogate forms. Tags stay as typed, and long text is cut and ends in an ellipsis. The
    // bell literal is split because a hex escape would otherwise swallow the "c1" or "e" after it.
    const std::vector<Case> cases{
        {"plain \xc3\xa9t\xc3\xa9", "plain \xc3\xa9t\xc3\xa9"},
        {"two\r\nEve: forged", "twoEve: forged"},
        {"bell\x07tab\tdel\x7f"
         "c1\xc2\x85"
         "end",
         "belltabdelc1end"},
        {"bad \xff\xfe byte", "bad \xef\xbf\xbd\xef\xbf\xbd byte"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"<color=red>tag</color>", "<color=red>tag</color>"},
        {longText, std::string(kChatTextLimit, 'x') + "\xe2\x80\xa6"},
    };
    for (const Case& k : cases) EXPECT_EQ(drawableChatText(k.raw), k.drawn) << k.raw.substr(0, 40);

    Chat c;
    c.join();
    // The sender's name is cleaned like the text, so its line break cannot split one message into
    // two log lines.
    c.client().deliverLater("general", {"Eve\nBob"}, {longText});
    c.t.frames(1);
    EXPECT_TRUE(
        c.log().ends_with("EveBob: " + std::string(kChatTextLimit, 'x') + "\xe2\x80\xa6\r\n"));
}

}  // namespace
}  // namespace caseroll
