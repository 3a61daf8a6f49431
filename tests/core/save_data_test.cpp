#include "state/save_data.hpp"

#include <gtest/gtest.h>

#include "platform/store/memory_preference_store.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {
namespace {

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

TEST(SaveDataJson, UnreadableTextIsAnError) {
    for (const char* text :
         {"", "{", "[1,2]", "null", R"({"money":"lots"})", R"({"rank":1.5})", R"({"shopList":{}})",
          R"({"shopList":[1]})", R"({"money":99999999999})", "{\"name\":\"a\"} trailing"}) {
        EXPECT_FALSE(fromJson(text).ok()) << text;
    }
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
