/*
 * Checks which language the texts on screen take: from a setter of the language list, from the
 * system language on the first frame, and when an emptied caption is written again. Most tests
 * start a game with launchedIn, switch it with choose and read the result by element name with
 * shownText. Texts are compared literally, so a changed translation of one of these labels has to
 * be changed here too.
 */
#include <gtest/gtest.h>

#include "state/pref_keys.hpp"
#include "state/text.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// A missing element or label gives a text such as "<no dropcur>", so the comparison fails with the
// name in its message and no null pointer is followed.
std::string shownText(test::TestGame& t, const char* name) {
    Element* e = t->scene().findByName(name);
    return e && e->label ? e->label->text : "<no " + std::string(name) + ">";
}

// Picks an entry of the settings panel's language drop-down as a player would.
void choose(test::TestGame& t, const char* language) {
    // The name is appended to form the operation, so "German" invokes LokalizationManager.German
    // and must be spelled as the setter is. A failure ends this helper only, not the test.
    ASSERT_TRUE(t->invoke(std::string("LokalizationManager.") + language, "").ok()) << language;
}

test::TestGame launchedIn(int systemLanguage) {
    test::TestGame t = test::makeGame();
    // The system language must be set before the first frame, because that frame chooses and
    // stores the language. A value of 10 leads to English in the tests below.
    t.device->language = systemLanguage;
    t.frames(1);
    return t;
}

TEST(Labels, EachSetterWritesItsLanguageStoresItAndClosesTheList) {
    struct Case {
        const char* language;
        const char* yes;
        const char* medals;
        const char* caption;
        const char* languageCaption;
    };
    // Some columns repeat between languages: Spanish and Portuguese share "Idioma", and three
    // languages keep "Medals". The name of the language in its own script differs in all nine
    // rows, so it tells which setter really ran.
    for (const Case& c : {Case{"Russian", "Да", "Медали", "Русский", "Язык"},
                          Case{"English", "Yes", "Medals", "English", "Language"},
                          Case{"Chinese", "那", "Medals", "中国", "语言"},
                          Case{"Korean", "예", "Medals", "한국어", "언어"},
                          Case{"Japanese", "はい", "Medals", "日本語", "言語"},
                          Case{"Spanish", "Si", "Medallas", "Español", "Idioma"},
                          Case{"Portuguese", "Sim", "As medalhas", "Português", "Idioma"},
                          Case{"French", "Oui", "Médailles", "Le français", "Langue"},
                          Case{"German", "Ja", "Medaillen", "Deutsch", "Sprache"}}) {
        test::TestGame t = test::startedGame();
        // An open list: the cover and the list the drop-down made.
        Element& canvas = *t->scene().findTopLevel("Canvas");
        t->scene().create(canvas, "Blocker");
        t->scene().create(canvas, "Dropdown List");
        choose(t, c.language);
        EXPECT_EQ(t.prefs->getString(keys::Language), c.language);
        EXPECT_EQ(shownText(t, "Yeatext"), c.yes) << c.language;
        EXPECT_EQ(shownText(t, "medalbuttext"), c.medals) << c.language;
        EXPECT_EQ(shownText(t, "dropcur"), c.caption) << c.language;
        EXPECT_EQ(shownText(t, "language"), c.languageCaption) << c.language;
        // Removed elements can still be found until removals are flushed. Flushing directly,
        // without running a frame, keeps the checks on what the setter did and leaves out anything
        // a frame would write.
        t->scene().flushRemovals();
        EXPECT_EQ(t->scene().findByName("Blocker"), nullptr) << c.language;
        EXPECT_EQ(t->scene().findByName("Dropdown List"), nullptr) << c.language;
        // Idempotent: the same setter again gives the same screen.
        choose(t, c.language);
        EXPECT_EQ(shownText(t, "dropcur"), c.caption) << c.language;
    }
}

TEST(Labels, TheFirstFrameFollowsTheSystemLanguage) {
    struct Case {
        int system;
        const char* stored;
        const char* caption;
        const char* medals;
        const char* yes;
    };
    // French 14, Italian 21 (not one of the nine), Chinese 6 (medal rows stay English).
    for (const Case& c : {Case{14, "French", "Le français", "Médailles", "Oui"},
                          Case{21, "English", "English", "Medals", "Yes"},
                          Case{6, "Chinese", "中国", "Medals", "那"}}) {
        test::TestGame t = launchedIn(c.system);
        EXPECT_EQ(t.prefs->getString(keys::Language), c.stored) << c.system;
        EXPECT_EQ(shownText(t, "dropcur"), c.caption) << c.system;
        EXPECT_EQ(shownText(t, "medalbuttext"), c.medals) << c.system;
        EXPECT_EQ(shownText(t, "Yeatext"), c.yes) << c.system;
    }
}

TEST(Labels, AChoiceLastsOnlyForTheRun) {
    // Two separate launches on the same system language: German shows "Ja" in the first, and the
    // second must show "Yes" again.
    test::TestGame first = launchedIn(10);
    choose(first, "German");
    EXPECT_EQ(shownText(first, "Yeatext"), "Ja");
    // The next launch empties the store again and starts from the system language.
    test::TestGame next = launchedIn(10);
    EXPECT_EQ(next.prefs->getString(keys::Language), "English");
    EXPECT_EQ(shownText(next, "Yeatext"), "Yes");
}

TEST(Labels, RuntimeMessagesFollowTheChosenLanguage) {
    test::TestGame t = launchedIn(10);
    choose(t, "Portuguese");
    // No frame runs between the choice and the lookup, so the message has to follow the new
    // language at once. The second choice shows that the first text is not kept.
    EXPECT_EQ(text(*t.game, "no_coins"), "Você não tem moedas suficientes!");
    choose(t, "German");
    EXPECT_EQ(text(*t.game, "no_coins"), "Sie haben nicht genug Münzen!");
}

TEST(Labels, AnEmptiedCaptionIsRepairedOnTheNextFrame) {
    test::TestGame t = launchedIn(10);
    choose(t, "Spanish");
    // Empties the caption behind the controller's back, so that only the work of the next frame
    // can restore it.
    t->scene().findByName("dropcur")->label->text.clear();
    t.frames(1);
    EXPECT_EQ(shownText(t, "dropcur"), "Español");
    // Emptying the shop filter's caption alone rewrites all three.
    choose(t, "German");
    // The marks "x" and "y" are not empty and would stay if each caption were repaired by itself.
    // Their replacement shows that one empty caption causes all three to be written.
    t->scene().findByName("dropcur")->label->text = "x";
    t->scene().findByName("dropLabel")->label->text = "y";
    t->scene().findByName("labeltxt")->label->text.clear();
    t.frames(1);
    EXPECT_EQ(shownText(t, "dropcur"), "Deutsch");
    EXPECT_EQ(shownText(t, "dropLabel"), "Alles zeigen");
    EXPECT_EQ(shownText(t, "labeltxt"), "Alles zeigen");
}

TEST(Labels, RarityNamesOnTheFiltersStayEnglishInEveryLanguage) {
    test::TestGame t = launchedIn(10);
    for (const char* language : {"German", "Russian", "Japanese"}) {
        choose(t, language);
        // One operation belongs to the inventory's filter and the other to the shop's, and each
        // has its own caption. Red comes after purple, so the caption must follow the last choice.
        for (const char* filter : {"SaveWeapon", "Knifeshop"}) {
            ASSERT_TRUE(t->invoke(std::string(filter) + ".ViewPurple", "").ok()) << filter;
            ASSERT_TRUE(t->invoke(std::string(filter) + ".ViewRed", "").ok()) << filter;
        }
        // Gives the repair that runs each frame its chance to act; a filled caption must come
        // through it unchanged.
        t.frames(1);
        EXPECT_EQ(shownText(t, "dropLabel"), "Arcane") << language;
        EXPECT_EQ(shownText(t, "labeltxt"), "Arcane") << language;
    }
}

TEST(Labels, FreeStaysEnglishButInRussian) {
    // The first entry spells out std::pair because the bare braces after it have no type from
    // which the list's type could be deduced.
    for (auto [language, expected] :
         {std::pair{"German", "FREE"}, {"Russian", "БЕСПЛАТНО"}, {"Japanese", "FREE"}}) {
        test::TestGame t = launchedIn(10);
        choose(t, language);
        EXPECT_EQ(shownText(t, "caseprice0"), expected) << language;
    }
}

TEST(Labels, OtherCaptionsAreTranslatedAndValuesLeftAlone) {
    test::TestGame t = launchedIn(10);
    Element* caption = t->scene().findByName("renamebuttext");
    ASSERT_NE(caption, nullptr);
    // Taken from the screen instead of written out, so the test does not depend on the caption's
    // wording. It also serves as the text to expect on the way back.
    const std::string english = caption->label->text;
    Element* value = t->scene().findByName("moneytxt");
    value->label->text = "12345";
    choose(t, "German");
    EXPECT_NE(caption->label->text, english) << "a caption of the caption table";
    EXPECT_EQ(value->label->text, "12345") << "a value is never a caption";
    // Going back to English works only if the caption is still recognised after its text has
    // become German.
    choose(t, "English");
    EXPECT_EQ(caption->label->text, english) << "and back";
    // Captions written while playing (a rarity's name) come from the same table.
    choose(t, "German");
    EXPECT_EQ(caseroll::caption(*t.game, "Epic"), "Episch");
    // A text without a row in the table comes back as it was given, so callers get something to
    // show for it.
    EXPECT_EQ(caseroll::caption(*t.game, "no such caption"), "no such caption");
}

}  // namespace
}  // namespace caseroll
