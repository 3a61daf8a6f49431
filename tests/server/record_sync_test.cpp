/*
 * Registers accounts, posts records and fetches them back over HTTP, once for each storage
 * backend. The tests share one pattern: get a player, save under a revision number, then compare
 * the fetched body and the X-Record-Revision header with what was sent. Two of them also read the
 * store directly, to see fields that the fetch checks do not cover. The rule behind them is that a
 * save is taken only if its revision is higher than the one stored for that account.
 */
#include <gtest/gtest.h>

#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using RecordSyncTest = BackendTest;

// A record of the game's shape with `items` inventory entries; quotes, ampersands, plus signs
// and non-ASCII names exercise the form encoding.
std::string bigRecord(int items) {
    // In a raw string the backslashes stay in the text, so the quotes inside the name are escaped
    // as JSON needs. The plus and percent signs matter because form encoding gives both a special
    // meaning: a plus sent unescaped would arrive as a space.
    std::string r = R"({"coins":123456,"name":"Ünïcødé & \"quotes\" + 100%","items":[)";
    for (int i = 0; i < items; ++i) {
        if (i) r += ',';
        r += R"({"id":"anvil_maul_carnation_engine_)" + std::to_string(i) +
             R"(","rarity":4,"price":1999,"stattrak":true,"note":"a+b=c&d"})";
    }
    return r + "]}";
}

TEST_P(RecordSyncTest, RegisterFetchSaveRoundTrip) {
    auto p = server().signIn("round-trip-device-credential");
    ASSERT_TRUE(p);
    auto c = server().client();
    const FieldList idForm = {{"Id", p->id}, {"SaveFile", ""}};

    auto fetched = c.postForm("/vault/db/lognew3.php", idForm, bearer(p->token));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, "") << "an unknown account is a new player";

    auto reg = c.postForm("/vault/db/regcase3.php", idForm, bearer(p->token));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->status, 200);
    fetched = c.postForm("/vault/db/lognew3.php", idForm, bearer(p->token));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body, "");
    // The body is empty before and after registration; the revision "0" is what is checked for an
    // account that exists without a save.
    EXPECT_EQ(fetched->header("x-record-revision"), "0");

    const std::string record = bigRecord(3);
    // Each extra field has a value of its own, so a mix-up between them would show, and the
    // negative number checks that the sign survives.
    auto saved = c.postForm("/vault/db/getdata5.php",
                            {{"Id", p->id},
                             {"SaveFile", record},
                             {"LastSeen", "2024-05-01 10:00:00"},
                             {"Coins", "123456"},
                             {"Donate", "-7"},
                             {"DonateTime", "5"}},
                            saveHeaders(p->token, 1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(saved->header("x-record-revision"), "1");

    // Registering again keeps the record.
    reg = c.postForm("/vault/db/regcase3.php", {{"Id", p->id}, {"SaveFile", "ignored"}},
                     bearer(p->token));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->status, 200);

    fetched = c.postForm("/vault/db/lognew3.php", idForm, bearer(p->token));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body, record);
    EXPECT_EQ(fetched->header("x-record-revision"), "1");

    // The values sent beside the record are read from the store itself, as the fetch checks above
    // look only at the body and the revision.
    auto stored = server().store().fetchRecord(p->id);
    ASSERT_TRUE(stored && stored.value());
    EXPECT_EQ(stored.value()->lastSeen, "2024-05-01 10:00:00");
    EXPECT_EQ(stored.value()->coins, 123456);
    EXPECT_EQ(stored.value()->donate, -7);
    EXPECT_EQ(stored.value()->donateTime, "5");
}

TEST_P(RecordSyncTest, TenThousandItemRecordRoundTrips) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    // An entry takes about 99 bytes, so 11,000 of them make roughly 1.09 million, just over the
    // 1,048,576 asserted below. With 10,000 the record would stay under that mark.
    const std::string record = bigRecord(11'000);
    ASSERT_GT(record.size(), 1u << 20);
    auto c = server().client();
    auto saved =
        c.postForm("/vault/db/getdata5.php", saveFields(p->id, record), saveHeaders(p->token, 1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    auto fetched =
        c.postForm("/vault/db/lognew3.php", {{"Id", p->id}, {"SaveFile", ""}}, bearer(p->token));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body.size(), record.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of a megabyte each;
    // the size check above gives the first hint.
    EXPECT_TRUE(fetched->body == record);
}

struct Post {
    long long revision;
    int status;
    const char* storedAfter;  // the X-Record-Revision answer
};

// The posts run in order on one account and build on each other. After 5 is stored, 3 is refused
// as older and the second 5 as not newer, both answered with the stored "5". The step from 6 to
// 100 shows that gaps are allowed.
TEST_P(RecordSyncTest, OnlyNewerRevisionsAreStored) {
    const Post posts[] = {
        {5, 200, "5"}, {3, 409, "5"}, {5, 409, "5"},
        {6, 200, "6"}, {1, 409, "6"}, {100, 200, "100"},
    };
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    long long newest = 0;
    for (const Post& post : posts) {
        SCOPED_TRACE(post.revision);
        const std::string record = "record at revision " + std::to_string(post.revision);
        auto r = c.postForm("/vault/db/getdata5.php", saveFields(p->id, record, post.revision),
                            saveHeaders(p->token, post.revision));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, post.status);
        EXPECT_EQ(r->header("x-record-revision"), post.storedAfter);
        // Follows the revision that should be stored, so after a refused post the checks below
        // still expect the earlier text and coins.
        if (post.status == 200) newest = post.revision;

        auto stored = server().store().fetchRecord(p->id);
        ASSERT_TRUE(stored && stored.value());
        EXPECT_EQ(stored.value()->revision, newest);
        EXPECT_EQ(stored.value()->saveFile, "record at revision " + std::to_string(newest));
        EXPECT_EQ(stored.value()->coins, newest);
    }
}

// Account a is at revision 7 when b saves revision 1. That save is accepted only if revisions are
// counted per account.
TEST_P(RecordSyncTest, RecordsOfDifferentAccountsStayApart) {
    auto a = server().newPlayer();
    auto b = server().newPlayer();
    ASSERT_TRUE(a && b);
    auto c = server().client();
    ASSERT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(a->id, "A"),
                                  saveHeaders(a->token, 7))),
              200);
    ASSERT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(b->id, "B"),
                                  saveHeaders(b->token, 1))),
              200);
    EXPECT_EQ(bodyOf(c.postForm("/vault/db/lognew3.php", {{"Id", a->id}, {"SaveFile", ""}},
                                bearer(a->token))),
              "A");
    EXPECT_EQ(bodyOf(c.postForm("/vault/db/lognew3.php", {{"Id", b->id}, {"SaveFile", ""}},
                                bearer(b->token))),
              "B");
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordSyncTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
