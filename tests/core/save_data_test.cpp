/*
 * Pins down the text form of the player's record and the readers that take it back. toJson writes
 * a record, fromJson reads it loosely, with missing keys left at their defaults, and checkRecord
 * and readWholeRecord accept just a complete record without negative amounts. Many tests write a
 * record, read it back and compare both the fields and a second writing, so a change of key order
 * or escaping shows up as well as a lost value. Others feed damaged or unusual JSON, test the
 * revision parser, or build a record from preferences with makeRecord.
 */
#include "state/save_data.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/store/memory_preference_store.hpp"
#include "state/pref_keys.hpp"
#include "state/record_parse.hpp"

namespace caseroll {
namespace {

// Compares the whole text, so key order, the lack of spaces and the writing of defaults are all
// fixed: empty lists become [], and zeros and empty texts are still written. The strict check
// depends on that, as it refuses a record that lacks shopList or promo.
TEST(SaveDataJson, NewRecordIsTheDocumentedText) {
    EXPECT_EQ(toJson(SaveData{}),
              R"({"shopList":[],"promo":[],"rank":0,"exp":0,"money":0,"weaps":0,"cases":0,)"
              R"("donate":0,"ads":0,"free":0,"ban":0,"name":"","name2":"","timetwelve":""})");
}

TEST(SaveDataJson, ItemsAndCodesKeepFieldOrderAndRoundTrip) {
    SaveData r;
    r.shopList.push_back(InvWeapon("ember_fang", 0, "purple", "Ember \"Fang\"", 180, true));
    r.promo.push_back(promolist{1, "WELCOME"});
    r.rank = 3;
    r.money = -5;
    r.name2 = "Ника";
    r.name = std::string("tab\there \"quoted\" back\\slash\nline\x01", 34);
    const std::string text = toJson(r);
    EXPECT_NE(text.find(R"({"knifeID":0,"SpriteName":"ember_fang","knifePrice":180,"bought":false,)"
                        R"("stattrack":true,"type":"purple","weapName":"Ember \"Fang\""})"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("promo":[{"boolean":1,"name":"WELCOME"}])"), std::string::npos);
    EXPECT_EQ(text.find("lastdate"), std::string::npos);
    auto back = fromJson(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->shopList, r.shopList);
    EXPECT_EQ(back->promo, r.promo);
    EXPECT_EQ(back->rank, 3);
    EXPECT_EQ(back->money, -5);
    EXPECT_EQ(back->name2, "Ника");
    EXPECT_EQ(back->name, r.name);
    EXPECT_NE(text.find(R"("name":"tab\there \"quoted\" back\\slash\nline\u0001")"),
              std::string::npos)
        << text;
    EXPECT_EQ(toJson(*back), text);
}

// The writer skips eight bytes at a time past text that needs no escape: each byte that does
// is placed at every position around those eight-byte steps, in every text field of an item.
TEST(SaveDataJson, EveryByteThatNeedsAnEscapeIsEscapedWhereverItStands) {
    auto escaped = [](std::string_view t) {
        std::string out;
        for (const char ch : t) {
            // Without the unsigned cast, where char is signed, the bytes of a two-byte character
            // are negative, pass the c < 0x20 test and are escaped by mistake.
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += ch;
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\b') {
                out += "\\b";
            } else if (c == '\f') {
                out += "\\f";
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
        return out;
    };
    for (const char special : {'"', '\\', '\n', '\r', '\t', '\b', '\f', '\x01', '\x1f', '\0'}) {
        // length and at count units, not bytes. The two-byte character sits at places 8 and 17, so
        // the special byte can move: with length 20 and at 12 it lands on byte 13, counting from
        // 0. Twenty units cover two full eight-byte steps and a tail.
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                // Bytes from 0x20 up, the ones next to the escaped ranges and a two-byte
                // character among them.
                static const char* const units[] = {"a", " ", "!", "#", "[", "]", "~", "\x7f", "Ж"};
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += i == at ? std::string(1, special) : units[i % std::size(units)];
                SaveData r;
                r.shopList.push_back(InvWeapon(text, 1, text, text, 2, false));
                r.name = text;
                const std::string json = toJson(r);
                const std::string e = escaped(text);
                EXPECT_NE(json.find("\"SpriteName\":\"" + e + "\",\"knifePrice\":2"),
                          std::string::npos)
                    << json;
                EXPECT_NE(json.find("\"type\":\"" + e + "\",\"weapName\":\"" + e + "\"}"),
                          std::string::npos)
                    << json;
                EXPECT_NE(json.find("\"name\":\"" + e + "\","), std::string::npos) << json;
                auto back = fromJson(json);
                ASSERT_TRUE(back.ok()) << back.error() << "\n" << json;
                EXPECT_EQ(back->shopList, r.shopList);
                EXPECT_EQ(back->name, text);
                EXPECT_EQ(toJson(*back), json);
            }
        }
    }
}

// A large record, as the benchmarks write it, reads back to the same text byte for byte.
TEST(SaveDataJson, TenThousandItemsReadBackToTheSameText) {
    SaveData r;
    static const char* types[] = {"simple", "aqua", "blue", "purple", "pink", "red"};
    for (int i = 0; i < 10000; ++i)
        r.shopList.push_back(InvWeapon("viper_carbine_siren_lattice_" + std::to_string(i % 167),
                                       i - 5000, types[i % 6], "Viper \"Carbine\" | Siren Lattice",
                                       i * 997, i % 10 == 0));
    r.shopList.back().knifePrice = 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would be of
    // a wider type.
    r.shopList.front().knifeID = -2147483647 - 1;
    r.money = 56789;
    const std::string text = toJson(r);
    auto back = fromJson(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->shopList, r.shopList);
    EXPECT_EQ(toJson(*back), text);
}

TEST(SaveDataJson, MissingKeysKeepNewValuesAndUnknownKeysAreIgnored) {
    auto r = fromJson(R"({"money":250,"future":{"x":[1,2]},"shopList":[{"SpriteName":"a"}]})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->money, 250);
    EXPECT_EQ(r->rank, 0);
    EXPECT_EQ(r->name, "");
    ASSERT_EQ(r->shopList.size(), 1u);
    EXPECT_EQ(r->shopList[0].SpriteName, "a");
    EXPECT_EQ(r->shopList[0].knifePrice, 0);
    EXPECT_FALSE(r->shopList[0].bought);
}

// Leniency ends at known keys: a value of the wrong type, a fraction, or 99999999999, which is too
// large for an int, fails the whole read instead of falling back to a default. Text after the
// closing brace fails it too.
TEST(SaveDataJson, UnreadableTextIsAnError) {
    for (const char* text :
         {"", "{", "[1,2]", "null", R"({"money":"lots"})", R"({"rank":1.5})", R"({"shopList":{}})",
          R"({"shopList":[1]})", R"({"money":99999999999})", "{\"name\":\"a\"} trailing"}) {
        EXPECT_FALSE(fromJson(text).ok()) << text;
    }
}

// A record from outside the run stands for the player's progress only when whole: what each
// damage would have done once loaded and saved back is named beside it.
TEST(SaveDataCheck, OnlyAWholeRecordWithNoNegativeAmountPasses) {
    SaveData r;
    r.money = 500000;
    r.rank = 3;
    r.shopList.emplace_back("knife_1", 0, "Knife", "Blade", 120, true);
    r.promo.push_back({1, "CODE"});
    const std::string whole = toJson(r);
    EXPECT_TRUE(checkRecord(whole)) << checkRecord(whole).error();
    EXPECT_TRUE(checkRecord(toJson(SaveData{}))) << "a new player's record";
    EXPECT_TRUE(checkRecord(whole.substr(0, whole.size() - 1) + ",\"later\":[1]}"))
        << "a key a newer build writes";
    // Swaps the first match and leaves whole untouched. The searched text must be present: find
    // would otherwise give npos, and replace throws on that position.
    const auto with = [&whole](const std::string& from, const std::string& to) {
        std::string s = whole;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // A null error means that just the refusal is checked, not its wording. 5e5 equals 500000 but
    // is refused for its form. 4294967296 is 2^32, whose low 32 bits are 0, so cutting it down to
    // an int would silently lose the coins.
    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {"{}", "the record has no 'shopList'"},  // every coin and item gone
        {"{\"shopList\":[]}", "the record has no 'promo'"},
        {"[]", "the record is not a JSON object"},
        {"{\"money\":", nullptr},
        {with("\"money\":500000", "\"money\":-1"),
         "the record 'money' is not a whole number from 0 up"},
        {with("\"rank\":3", "\"rank\":-3"), "the record 'rank' is not a whole number from 0 up"},
        {with("\"money\":500000", "\"money\":5e5"),
         "the record 'money' is not a whole number from 0 up"},
        {with("\"money\":500000", "\"money\":4294967296"),
         "the record 'money' is not a whole number from 0 up"},
        {with("\"knifePrice\":120", "\"knifePrice\":-120"),
         "shopList[0] 'knifePrice' is not a whole number from 0 up"},
        {with(",\"SpriteName\":\"knife_1\"", ""), "shopList[0] has no 'SpriteName'"},
        {with("\"stattrack\":true", "\"stattrack\":1"),
         "shopList[0] 'stattrack' is not true or false"},
        {with("\"name\":\"CODE\"", "\"name\":7"), "promo[0] 'name' is not a text"},
        {with("\"name2\":\"\"", "\"name2\":null"), "the record 'name2' is not a text"},
    };
    for (const auto& c : refused) {
        const Status st = checkRecord(c.text);
        ASSERT_FALSE(st) << c.text;
        if (c.error) {
            EXPECT_EQ(st.error(), c.error) << c.text;
        }
        const auto read = readWholeRecord(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), st.error());
    }
    // Read and checked in one pass, a whole record is the record the loose reader reads.
    const auto read = readWholeRecord(whole);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(toJson(read.value()), whole);
    // A key given twice is checked each time, and the faults come in the writer's key order
    // whatever the text's.
    EXPECT_EQ(checkRecord(with("\"money\":500000", "\"money\":1,\"money\":-1")).error(),
              "the record 'money' is not a whole number from 0 up");
    const auto also = [](std::string s, const std::string& from, const std::string& to) {
        return s.replace(s.find(from), from.size(), to);
    };
    // The bad price stands earlier in the text than the bad rank, yet the rank is named: the
    // record's own fields are reported ahead of faults inside its items. The check after this one
    // shows items reported ahead of promo codes.
    EXPECT_EQ(checkRecord(also(with("\"knifePrice\":120", "\"knifePrice\":-120"), "\"rank\":3",
                               "\"rank\":-3"))
                  .error(),
              "the record 'rank' is not a whole number from 0 up");
    EXPECT_EQ(
        checkRecord(also(with("\"name\":\"CODE\"", "\"name\":7"), "\"SpriteName\"", "\"Sprite\""))
            .error(),
        "shopList[0] has no 'SpriteName'");
}

// Item names are held in place up to 47 bytes and on the heap past that; either way, with or
// without escapes, in the writer's key order or another, they read back whole.
TEST(SaveDataJson, ItemNamesOfEveryLengthReadBack) {
    // 46, 47 and 48 sit on both sides of the in-place limit. weapName gets two more bytes from its
    // prefix, so it is past the limit at 46 already.
    for (std::size_t n : {0, 15, 16, 46, 47, 48, 120}) {
        for (const std::string piece : {"x", "\\\"\u00e9\n"}) {
            std::string name;
            while (name.size() < n) name += piece;
            name.resize(n);
            // The cut can fall inside the two-byte character: the piece with escapes has 5 bytes,
            // so at 48 the last byte is the third of a piece, 0xC3. Alone it is not valid UTF-8
            // and the reader would refuse it, so a plain letter takes its place.
            if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.back() = 'y';
            SaveData r;
            r.shopList.emplace_back(name, 0, "red", "W " + name, 5, false);
            const std::string text = toJson(r);
            auto back = fromJson(text);
            ASSERT_TRUE(back.ok()) << back.error();
            EXPECT_EQ(back->shopList, r.shopList) << n;
            // The same item with its keys turned round takes the reader's general path.
            std::string turned = text;
            // Moves knifeID from the front of the item to its end. The second replace takes out
            // just the item's closing brace and puts the key and a new brace there.
            const std::string from = "{\"knifeID\":0,";
            turned.replace(turned.find(from), from.size(), "{");
            turned.replace(turned.find("}],\"promo\""), 1, ",\"knifeID\":0}");
            auto other = parseRecord(turned, RecordCheck::Whole);
            ASSERT_TRUE(other.ok()) << other.error() << "\n" << turned;
            EXPECT_EQ(other->shopList, r.shopList) << n;
        }
    }
}

// The reader reads JSON as a general parser does, no looser: what it takes and refuses beyond
// the texts the writer writes.
TEST(SaveDataJson, ReadsTheWholeJsonSyntaxAndNothingLooser) {
    // Depth counts the arrays inside the outer object. 1000 is read and 1100 refused, so the
    // reader's nesting limit lies between them.
    const auto nested = [](int depth) {
        return "{\"later\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    // Values of the unknown key later are skipped but must still be valid. Whole numbers have to
    // fit 64 bits: 18446744073709551615 is 2^64 - 1 and passes, one more fails, and so does one
    // below -2^63. A number with a fraction is not held to that, though 1e400 is beyond a double.
    // Surrogate halves count only as a pair. Rows that give no money or name expect the defaults.
    const struct {
        std::string text;
        bool reads;
        int money = 0;
        std::string name = {};
    } cases[] = {
        {R"({"\u006doney":5})", true, 5},
        {R"({"name":"\ud83d\ude00 \u00e9\/"})", true, 0, "\xF0\x9F\x98\x80 \xC3\xA9/"},
        {R"({"name":"a\u0000b"})", true, 0, std::string("a\0b", 3)},
        {R"({"money":1,"money":-7})", true, -7},
        {" \t\r\n{ \"money\" : 3 , \"later\" : [ 1.5e3 , -0.25 , true , null , {} ] } \n", true, 3},
        {R"({"later":18446744073709551615})", true},
        {R"({"later":1234567890123456789012345678.9})", true},
        {R"({"later":18446744073709551616})", false},
        {R"({"later":-9223372036854775809})", false},
        {nested(1000), true},
        {nested(1100), false},
        {R"({"name":"\ud83d"})", false},
        {R"({"name":"\ude00"})", false},
        {R"({"name":"\ud83dx"})", false},
        {R"({"name":"\x41"})", false},
        {R"({"name":"\u12G4"})", false},
        {"{\"name\":\"a\tb\"}", false},
        {"{\"name\":\"\xC3\"}", false},
        {"{\"name\":\"\xFF\"}", false},
        {R"({"money":05})", false},
        {R"({"later":1.})", false},
        {R"({"later":-})", false},
        {R"({"later":.5})", false},
        {R"({"later":1e})", false},
        {R"({"later":1e400})", false},
        {R"({"later":tru})", false},
        {R"({"later":nul})", false},
        {R"({"later":[1,]})", false},
        {R"({"money":1,})", false},
        {R"({"money" 1})", false},
        {R"({money:1})", false},
        {R"({"money":1}{})", false},
        {R"({"later":"unclosed})", false},
    };
    for (const auto& c : cases) {
        auto r = fromJson(c.text);
        EXPECT_EQ(r.ok(), c.reads) << c.text << (r ? "" : "\n" + r.error());
        if (!r || !c.reads) continue;
        EXPECT_EQ(r->money, c.money) << c.text;
        EXPECT_EQ(r->name, c.name) << c.text;
    }
}

// Every cut of a record, at every byte, is refused by both readers, and no read runs past the
// end of the text it is given.
TEST(SaveDataCheck, EveryCutOfAWholeRecordIsRefused) {
    SaveData r;
    r.money = 1200;
    r.name = "Ника \"q\"\n";
    r.shopList.emplace_back("knife_1", -3, "Knife", "Blade \\ \u00e9", 120, true);
    r.promo.push_back({1, "CODE"});
    const std::string whole = toJson(r) + " ";
    ASSERT_TRUE(checkRecord(whole)) << checkRecord(whole).error();
    // The added space makes the text one byte longer than the JSON, and n ends at the size less
    // two, so the longest cut lacks just the final brace. The JSON without the space is itself
    // whole, so it must not be tried as a cut.
    for (std::size_t n = 0; n + 1 < whole.size(); ++n) {
        // A copy of its own, so the sanitizer sees a read past the cut.
        const std::string cut = whole.substr(0, n);
        EXPECT_FALSE(fromJson(cut).ok()) << cut;
        EXPECT_FALSE(checkRecord(cut)) << cut;
    }
}

TEST(SaveDataCheck, RevisionsAreWholeNumbersFromZeroTo2To53Minus1) {
    for (const char* good : {"0", "1", "42", "9007199254740991"})
        EXPECT_TRUE(parseRevision(good)) << good;
    EXPECT_EQ(parseRevision("9007199254740991").value(), kMaxRevision);
    // 18446744073709551617 is 2^64 + 1 and would wrap to 1 in 64 bits, so overflow has to be
    // noticed and not wrapped.
    for (const char* bad : {"", "9007199254740992", "18446744073709551617", "-1", "+1", " 1", "1 ",
                            "1e3", "2.0", "12a", "0x10"})
        EXPECT_FALSE(parseRevision(bad)) << "'" << bad << "'";
}

TEST(SaveDataRecord, LeavesOutGivenAwayItemsAndFlagsBanByExistence) {
    MemoryPreferenceStore prefs;
    prefs.setInt(keys::Coins, 700);
    prefs.setInt(keys::WeapCount, 1);
    prefs.setString(keys::AnotherName, "Mira");
    prefs.setString(keys::BuyMoment, "2026-01-01 10:00:00");
    std::vector<InvWeapon> items{InvWeapon("a", 0, "blue", "A", 10, false),
                                 InvWeapon("b", 1, "blue", "B", 10, false)};
    items[0].bought = true;
    // The ban key counts by being there: 0 flags the record as much as 1 or 7, and removing the
    // key clears the flag.
    for (int banValue : {0, 1, 7}) {
        prefs.setInt(keys::Ban, banValue);
        const SaveData r = makeRecord(prefs, items, {});
        EXPECT_EQ(r.ban, 1) << banValue;
        ASSERT_EQ(r.shopList.size(), 1u);
        EXPECT_EQ(r.shopList[0].SpriteName, "b");
        EXPECT_EQ(r.money, 700);
        EXPECT_EQ(r.name2, "Mira");
        EXPECT_EQ(r.timetwelve, "2026-01-01 10:00:00");
    }
    prefs.deleteAll();
    EXPECT_EQ(makeRecord(prefs, items, {}).ban, 0);
}

}  // namespace
}  // namespace caseroll
