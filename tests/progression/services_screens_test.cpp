#include <gtest/gtest.h>

#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// Gives each test or loop round its own started game. named() dereferences the lookup, so it needs
// a name that exists in the scene.
struct Screens {
    test::TestGame t = test::startedGame();
    Element& named(const char* name) { return *t->scene().findByName(name); }
    std::string label(const char* name) { return ElementRef(&named(name)).text(); }
    // Takes the parents into account, so an element inside a closed panel counts as not shown.
    bool shown(const char* name) { return named(name).shownInHierarchy(); }
    // Looks at the last sound only; another sound played after the error would hide it.
    bool errorPlayed() {
        return !t.audio->plays().empty() && t.audio->plays().back().clip == "Sounds/ErrorSound";
    }
};

TEST(ServiceScreens, LeaderboardControlNeedsNetworkAndSignIn) {
    struct Case {
        bool network, signedIn, note;
    };
    // Either missing condition alone must bring the same note and the error sound. The service
    // still counts one request for the screen in each case.
    for (const Case c :
         {Case{true, true, false}, Case{true, false, true}, Case{false, true, true}}) {
        Screens s;
        s.t.device->network = c.network;
        s.t.services->signedInFlag = c.signedIn;
        ASSERT_TRUE(s.t->press("leaderbut").ok());
        EXPECT_EQ(s.t.services->leaderboardScreens, 1);
        EXPECT_EQ(s.label("notetxt"), c.note ? "No connection to Google Play Services" : "");
        EXPECT_EQ(s.errorPlayed(), c.note);
    }
}

// The own row shows the name chosen since sign-in; a board without entries says so.
TEST(ServiceScreens, LeaderboardShowsTheChosenNameAndSaysWhenEmpty) {
    Screens s;
    s.t.services->signedInFlag = true;
    s.t.prefs->setString(keys::AnotherName, "Nova");
    // The second part is the player's own entry. Row 2 matches it and takes the chosen name, while
    // row 1 keeps the name the board delivered.
    s.t.services->board = LeaderboardScreen{{{1, "Player 4410", 90000}, {2, "Player 0001", 1250}},
                                            LeaderboardEntry{2, "Player 0001", 1250}};
    ASSERT_TRUE(s.t->press("leaderbut").ok());
    EXPECT_EQ(s.label("leaderrow1"), "1.  Player 4410   90000");
    EXPECT_EQ(s.label("leaderrow2"), "2.  Nova   1250");
    // The panel is still open from the first press, so the second has to replace rows that are
    // already drawn.
    s.t.services->board = LeaderboardScreen{{}, std::nullopt};
    ASSERT_TRUE(s.t->press("leaderbut").ok());
    EXPECT_EQ(s.label("leaderrow1"), "Nobody is on this board yet.");
}

// A chosen name left empty shows the sign-in name on the board, never a nameless row.
TEST(ServiceScreens, AnEmptyChosenNameShowsTheSignInNameOnTheBoard) {
    Screens s;
    s.t.services->signedInFlag = true;
    ElementRef(&s.named("IF")).setText("");
    ASSERT_TRUE(s.t->press("renamebut").ok());
    // The key exists after the rename even though the name is blank, so its existence alone can't
    // decide which name the row shows.
    ASSERT_TRUE(s.t.prefs->exists(keys::AnotherName));
    s.t.services->board = LeaderboardScreen{{{1, "Player 4410", 90000}, {2, "Player 0001", 1250}},
                                            LeaderboardEntry{2, "Player 0001", 1250}};
    ASSERT_TRUE(s.t->press("leaderbut").ok());
    EXPECT_EQ(s.label("leaderrow2"), "2.  Player 0001   1250");
}

// A failed Connect says why under the control, which stays for another try.
TEST(ServiceScreens, AFailedConnectSaysWhyAndKeepsConnect) {
    Screens s;
    s.t.services->signInSucceeds = false;
    s.t.services->failure = "Couldn't connect to server";
    ASSERT_TRUE(s.t->press("podklbut").ok());
    // The answer to a sign-in isn't read straight after the press; the game needs frames to bring
    // it to the panel.
    s.t.frames(2);
    EXPECT_TRUE(s.shown("podklbut"));
    EXPECT_TRUE(s.shown("autfail"));
    // The part before the colon is the game's own message. The part after it is the transport's
    // text put into plain words.
    EXPECT_EQ(s.label("autfail"), "Could not reach the server: The server does not answer");
    s.t.services->signInSucceeds = true;
    ASSERT_TRUE(s.t->press("podklbut").ok());
    s.t.frames(5);
    // A successful sign-in also takes down the message left by the failed one.
    EXPECT_FALSE(s.shown("autfail"));
}

// The transport's English cause is told in the player's language, like the words before it,
// and in no language does the cause say again what the words before it said.
TEST(ServiceScreens, AFailedConnectsCauseIsInThePlayersLanguage) {
    // Four languages are checked against complete texts; the loop further down covers the whole
    // language list by structure alone.
    for (auto [language, expected] :
         {std::pair{"German", "Server nicht erreichbar: Der Server antwortet nicht"},
          {"Japanese", "サーバーに接続できません: サーバーが応答しません"},
          {"Russian", "Не удалось подключиться к серверу: Сервер не отвечает"},
          {"Korean", "서버에 연결할 수 없습니다: 서버가 응답하지 않습니다"}}) {
        Screens s;
        s.t.prefs->setString(keys::Language, language);
        s.t.services->signInSucceeds = false;
        s.t.services->failure = "Couldn't connect to server";
        ASSERT_TRUE(s.t->press("podklbut").ok());
        s.t.frames(2);
        EXPECT_EQ(s.label("autfail"), expected) << language;
    }
    for (const LanguageName& language : kLanguages) {
        Screens s;
        // The language has to be stored before text() is called, so that the lead below is in the
        // same language as the panel.
        s.t.prefs->setString(keys::Language, std::string(language.name));
        s.t.services->signInSucceeds = false;
        std::string lead = text(*s.t.game, msg::ConnectFailed);
        // The full-width colon takes several bytes in UTF-8 and is removed as one suffix; ASCII
        // colons and spaces then go one character at a time. With punctuation left on, a cause
        // that repeated the bare words would slip past the search below.
        if (lead.ends_with("：")) lead.resize(lead.size() - std::string_view("：").size());
        while (!lead.empty() && (lead.back() == ' ' || lead.back() == ':')) lead.pop_back();
        // The causes run one after another in the same game, so each failure must replace the text
        // of the one before.
        for (const char* cause :
             {"Couldn't connect to server", "Timeout was reached", "Couldn't resolve host name",
              "Server returned nothing (no "
              "headers, no data)"}) {
            s.t.services->failure = cause;
            ASSERT_TRUE(s.t->press("podklbut").ok());
            s.t.frames(2);
            const std::string shown = s.label("autfail");
            ASSERT_TRUE(shown.starts_with(lead)) << language.name << ": " << shown;
            // The search begins just behind the opening words, so finding nothing means that they
            // occur once.
            EXPECT_EQ(shown.find(lead, lead.size()), std::string::npos)
                << language.name << ": " << shown;
        }
    }
}

// A damaged credential is not a connection fault: the panel says what happened, nothing is
// signed in, and the player picks between trying again and a new player.
TEST(ServiceScreens, ACredentialSetAsideOffersTryingAgainOrANewPlayer) {
    Screens s;
    s.t.services->signInSucceeds = false;
    s.t.services->setAside = true;
    s.t.services->failure =
        "the device credential is damaged; it is kept as "
        "device-credential.damaged";
    EXPECT_FALSE(s.shown("newplayerbut")) << "not offered before anything went wrong";
    ASSERT_TRUE(s.t->press("podklbut").ok());
    s.t.frames(2);
    EXPECT_TRUE(s.shown("podklbut"));
    EXPECT_TRUE(s.shown("newplayerbut"));
    // This cause is appended word for word, unlike the transport causes, because it names the file
    // the player has to put back.
    EXPECT_EQ(s.label("autfail"),
              "This device's sign-in file is damaged and was kept aside. Put it back and press "
              "Connect, or start a new player: the device credential is damaged; it is kept as "
              "device-credential.damaged");
    EXPECT_TRUE(s.shown("autpan")) << "signed in to nothing";
    EXPECT_EQ(s.t.services->newPlayerSignIns, 0);

    // Trying again asks the same way, never as a new player.
    ASSERT_TRUE(s.t->press("podklbut").ok());
    s.t.frames(2);
    // Both presses of Connect are counted as sign-ins, and neither as a new player.
    EXPECT_EQ(s.t.services->signIns, 2);
    EXPECT_EQ(s.t.services->newPlayerSignIns, 0);
    EXPECT_TRUE(s.shown("newplayerbut"));

    // Sign-in starts to succeed only now, so the new player comes from the second control and not
    // from a late retry.
    s.t.services->signInSucceeds = true;
    ASSERT_TRUE(s.t->press("newplayerbut").ok());
    s.t.frames(5);
    EXPECT_EQ(s.t.services->newPlayerSignIns, 1);
    // Success removes the offer together with the whole sign-in panel.
    EXPECT_FALSE(s.shown("newplayerbut"));
    EXPECT_FALSE(s.shown("autpan"));
}

// Reconnect pressed while still offline says so where the player looks: on the error panel,
// and in a note drawn above the panel's cover.
TEST(ServiceScreens, ReconnectWhileOfflineSaysSo) {
    Screens s;
    // The panel is opened by hand, so the test needs no earlier failure to reach the reconnect
    // control.
    s.named("errorpan").show();
    s.t.device->network = false;
    ASSERT_TRUE(s.t->press("reconnect").ok());
    s.t.frames(1);
    // Searches for the words instead of comparing the whole label, which leaves room for other
    // text around them.
    EXPECT_NE(s.label("errorreason").find("No connection to Google Play Services"),
              std::string::npos);
    EXPECT_TRUE(s.shown("Note"));
    // Of two siblings, the one with the higher index is drawn later and so ends up on top.
    EXPECT_GT(s.named("Note").siblingIndex(), s.named("errorpan").siblingIndex());
}

TEST(ServiceScreens, LeaderboardPanelShowsTheTopAndTheOwnPlaceUntilClosed) {
    Screens s;
    s.t.services->signedInFlag = true;
    s.t.services->board = LeaderboardScreen{
        {{1, "Player 4410", 90000}, {2, "Player 0001", 1250}, {3, "Player 7777", 300}},
        LeaderboardEntry{2, "Player 0001", 1250}};
    ASSERT_TRUE(s.t->press("leaderbut").ok());
    EXPECT_TRUE(s.shown("leaderpan"));
    EXPECT_TRUE(s.shown("blockimage"));
    EXPECT_EQ(s.label("leaderrow1"), "1.  Player 4410   90000");
    EXPECT_EQ(s.label("leaderrow3"), "3.  Player 7777   300");
    // Three entries fill three rows, and a row without an entry is blank.
    EXPECT_EQ(s.label("leaderrow4"), "");
    // Built from the own entry, with place 2 and score 1250 but no name.
    EXPECT_EQ(s.label("leaderme"), "Your place: 2   1250");
    ASSERT_TRUE(s.t->press("closeleader").ok());
    EXPECT_FALSE(s.shown("leaderpan"));
    EXPECT_FALSE(s.shown("blockimage"));

    // A player with no score yet is told so, and a shorter board clears the old rows.
    s.t.services->board = LeaderboardScreen{{{1, "Player 4410", 90000}}, std::nullopt};
    ASSERT_TRUE(s.t->press("leaderbut").ok());
    // Row 2 held Player 0001 at the previous opening, so a blank here shows that the row was
    // cleared and not merely skipped.
    EXPECT_EQ(s.label("leaderrow2"), "");
    EXPECT_EQ(s.label("leaderme"), "You have no score on this board yet");
}

TEST(ServiceScreens, AchievementsPanelListsEveryRankWithItsProgress) {
    Screens s;
    s.t.services->signedInFlag = true;
    // The ids are in rank order starting at rank 2, so row n shows rank n + 1: ids[2] lands in row
    // 3 as Bronze 4, and row 17 is rank 18, Diamond.
    const auto& ids = s.t->data().settings.achievements;
    // ids[1] is left out and must read 0%. An id that is not in the game's list, like "other",
    // must not disturb the rows.
    s.t.services->progress =
        std::vector<AchievementProgress>{{ids[0], 100}, {ids[2], 50}, {"other", 100}};
    ASSERT_TRUE(s.t->press("achivbut").ok());
    EXPECT_TRUE(s.shown("achivpan"));
    EXPECT_EQ(s.label("achivrow1"), "Bronze 2: 100%");
    EXPECT_EQ(s.label("achivrow2"), "Bronze 3: 0%");
    EXPECT_EQ(s.label("achivrow3"), "Bronze 4: 50%");
    EXPECT_EQ(s.label("achivrow17"), "Diamond: 0%");
    ASSERT_TRUE(s.t->press("closeachiv").ok());
    EXPECT_FALSE(s.shown("achivpan"));
    EXPECT_FALSE(s.shown("blockimage"));
}

}  // namespace
}  // namespace caseroll
