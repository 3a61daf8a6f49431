/*
 * Sends the server malformed, unauthorised, oversized and odd requests and checks both its answer
 * and what is left in its store. Each test starts from one seeded record, and the refusal tests
 * look at that record again after every request. Form cases go through the ordinary client, while
 * cases that break HTTP itself are written to the socket as raw bytes. The remaining tests cover
 * input that looks dangerous but must be accepted, and the limit on connections.
 */
#include <gtest/gtest.h>

#include "store/record_store.hpp"
#include "support/backend_test.hpp"
#include "support/raw_socket.hpp"
#include "util/crypto.hpp"

namespace caseroll::server::test {
namespace {

// 262,144 bytes, set as the server's body limit below and used to size the chunked body that must
// exceed it.
constexpr std::uint64_t kLimit = 256 << 10;
const std::string kSeed = R"({"coins":100,"items":["a","b"]})";

// Gives each test two signed-in players, of whom only the owner has a saved record. The tests are
// parameterised by storage backend.
class BadInputTest : public BackendTest {
protected:
    // Small limits keep the oversized requests cheap to send: the 8 KiB filler header is already
    // twice the 4,096 bytes allowed here.
    void configure(Settings& s) override {
        s.bodyLimit = kLimit;
        s.headerLimit = 4 << 10;
    }
    void SetUp() override {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the server is used.
        if (IsSkipped() || HasFatalFailure()) return;
        auto a = server().newPlayer();
        auto b = server().newPlayer();
        ASSERT_TRUE(a && b);
        owner_ = *a;
        other_ = *b;
        auto c = server().client();
        auto r = c.postForm("/vault/db/getdata5.php", saveFields(owner_.id, kSeed),
                            saveHeaders(owner_.token, 1));
        // Revision 1 is the baseline: the refused saves carry a higher one, and expectUnchanged
        // looks for 1.
        ASSERT_TRUE(r && r->status == 200);
    }
    // The owner's record is still the seeded one at revision 1.
    void expectUnchanged() {
        // Reads the store directly, so the check does not depend on the HTTP endpoints under test.
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        auto rec = server().store().fetchRecord(owner_.id);
        ASSERT_TRUE(rec && rec.value());
        EXPECT_EQ(rec.value()->saveFile, kSeed);
        EXPECT_EQ(rec.value()->revision, 1);
        // The record's own coin count, which is separate from the 100 written inside the seed's
        // JSON.
        EXPECT_EQ(rec.value()->coins, 10);
    }

    // The other player's token is valid but belongs to a different id, which tells a wrong owner
    // apart from an unknown token.
    Player owner_, other_;
};

// Which credentials a case sends. NotBearer sends the owner's real token under the Basic scheme,
// so the scheme is the only thing wrong with it.
enum class Token { Own, None, Unknown, OtherPlayers, NotBearer };

// One request and the status it must get. The body is sent as written apart from the id, so it can
// hold broken escapes and repeated fields.
struct FormCase {
    const char* name;
    const char* method;
    const char* path;
    Token token;
    const char* revision;  // nullptr: no header
    std::string body;      // "{id}" stands for the owner's id
    int status;
};

// Replaces every placeholder, searching from the start each time, and returns a body without one
// unchanged. The id must not contain the placeholder itself, or the loop would not end.
std::string withId(std::string body, const std::string& id) {
    for (std::size_t at; (at = body.find("{id}")) != std::string::npos;) body.replace(at, 4, id);
    return body;
}

// A complete save whose fields differ from the seed, so that expectUnchanged would notice if it
// were stored. It must be defined before the table below, which copies it during static
// initialisation.
const std::string kSave = "Id={id}&SaveFile=hacked&LastSeen=x&Coins=1&Donate=0&DonateTime=5";

// The saves with a usable revision send 9, above the stored 1, so being out of date cannot be the
// reason for their refusal.
const FormCase kFormCases[] = {
    {"save_without_token", "POST", "/vault/db/getdata5.php", Token::None, "9", kSave, 401},
    {"save_with_unknown_token", "POST", "/vault/db/getdata5.php", Token::Unknown, "9", kSave, 401},
    {"save_with_other_players_token", "POST", "/vault/db/getdata5.php", Token::OtherPlayers, "9",
     kSave, 401},
    {"save_with_basic_auth", "POST", "/vault/db/getdata5.php", Token::NotBearer, "9", kSave, 401},
    {"fetch_with_other_players_token", "POST", "/vault/db/lognew3.php", Token::OtherPlayers,
     nullptr, "Id={id}&SaveFile=", 401},
    {"register_without_token", "POST", "/vault/db/regcase3.php", Token::None, nullptr,
     "Id={id}&SaveFile=", 401},
    {"broken_percent_escape", "POST", "/vault/db/getdata5.php", Token::Own, "9",
     "Id={id}&SaveFile=%zz&LastSeen=x&Coins=1&Donate=0&DonateTime=5", 400},
    {"truncated_percent_escape", "POST", "/vault/db/getdata5.php", Token::Own, "9", kSave + "%4",
     400},
    {"id_given_twice", "POST", "/vault/db/getdata5.php", Token::Own, "9", kSave + "&Id=other", 400},
    {"no_id", "POST", "/vault/db/lognew3.php", Token::Own, nullptr, "SaveFile=", 400},
    {"no_save_file", "POST", "/vault/db/getdata5.php", Token::Own, "9",
     "Id={id}&LastSeen=x&Coins=1&Donate=0&DonateTime=5", 400},
    {"coins_not_a_number", "POST", "/vault/db/getdata5.php", Token::Own, "9",
     "Id={id}&SaveFile=x&LastSeen=x&Coins=lots&Donate=0&DonateTime=5", 400},
    {"no_revision_header", "POST", "/vault/db/getdata5.php", Token::Own, nullptr, kSave, 400},
    {"revision_not_a_number", "POST", "/vault/db/getdata5.php", Token::Own, "9x", kSave, 400},
    {"revision_zero", "POST", "/vault/db/getdata5.php", Token::Own, "0", kSave, 400},
    // A client counting up from 1 never gets there; stored, it would end the account's saves.
    {"revision_out_of_reach", "POST", "/vault/db/getdata5.php", Token::Own, "9223372036854775807",
     kSave, 400},
    {"unknown_path", "POST", "/vault/db/getdata7.php", Token::Own, "9", kSave, 404},
    {"path_outside_the_api", "GET", "/index.html", Token::None, nullptr, "", 404},
    {"get_on_a_form_endpoint", "GET", "/vault/db/getdata5.php", Token::Own, "9", "", 405},
    {"post_on_time", "POST", "/vault/db/time.php", Token::None, nullptr, "", 405},
    {"unknown_promo_slot", "POST", "/vault/db/getdata6.php", Token::None, nullptr,
     "Promo=1&Idpromo=1", 404},
    {"promo_without_slot", "POST", "/vault/db/getdata6.php", Token::None, nullptr, "Idpromo=1",
     400},
};

// Runs the table against one server and one seeded record. A wrongly accepted save would therefore
// also disturb the cases after it.
TEST_P(BadInputTest, FormRequestsAreRefusedAndChangeNothing) {
    for (const FormCase& c : kFormCases) {
        SCOPED_TRACE(c.name);
        HeaderList headers;
        switch (c.token) {
            case Token::Own:
                headers = bearer(owner_.token);
                break;
            case Token::None:
                break;
            case Token::Unknown:
                headers = bearer(std::string(64, 'a'));
                break;
            case Token::OtherPlayers:
                headers = bearer(other_.token);
                break;
            case Token::NotBearer:
                headers = {{"Authorization", "Basic " + owner_.token}};
                break;
        }
        // A null revision leaves the header out altogether, which is a different case from sending
        // one with a bad value.
        if (c.revision) headers.emplace_back("X-Record-Revision", c.revision);
        auto client = server().client();
        auto r = client.request(c.method, c.path, withId(c.body, owner_.id), headers);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->status, c.status) << r->body;
        // HTTP requires a 401 to name the scheme to use, and a 405 to list the methods allowed.
        if (c.status == 401) {
            EXPECT_EQ(r->header("www-authenticate"), "Bearer");
        }
        if (c.status == 405) {
            EXPECT_FALSE(r->header("allow").empty());
        }
        // Checked inside the loop so that the trace names the case that changed the record.
        expectUnchanged();
    }
}

// The bytes go out exactly as given, and statusLine holds only the version and code, as in
// "HTTP/1.1 413".
struct RawCase {
    const char* name;
    std::string bytes;
    const char* statusLine;
};

// Builds a chunked POST whose body is larger than limit without announcing its size. The auth text
// must be empty or whole header lines, each ending in CRLF, because the next header follows it
// directly.
std::string chunkedOver(std::string_view path, std::string_view auth, std::uint64_t limit) {
    std::string out = "POST " + std::string(path) +
                      " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n" + std::string(auth) +
                      "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
    // The chunk is 16,384 bytes, which is 4000 in hexadecimal, the size line written before each
    // one; the two must change together.
    const std::string chunk(16 << 10, 'a');
    // Runs until the body is past the limit by more than a chunk. A limit of 262,144 gives 18
    // chunks, or 294,912 bytes; a limit of 8,192 gives two, or 32,768.
    for (std::uint64_t sent = 0; sent <= limit + chunk.size(); sent += chunk.size())
        out += "4000\r\n" + chunk + "\r\n";
    // The zero-length chunk ends the body properly, leaving its size as the reason for refusal.
    return out + "0\r\n\r\n";
}

// Covers requests the ordinary client would not send: false lengths, repeated headers, unsupported
// transfer codings and text that is not HTTP. The cases are local because several need the
// players' tokens.
TEST_P(BadInputTest, RawRequestsAreRefusedWithoutReadingThemWhole) {
    // The first case promises a gigabyte but sends 64 KiB: an answer proves the server did not
    // wait for the rest.
    const RawCase cases[] = {
        {"content_length_over_limit",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n" +
             std::string(64 << 10, 'a'),
         "HTTP/1.1 413"},
        {"expect_continue_over_limit",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n"
         "Expect: 100-continue\r\n\r\n",
         "HTTP/1.1 413"},
        {"chunked_body_over_limit",
         chunkedOver("/vault/db/getdata5.php", "Authorization: Bearer " + owner_.token + "\r\n",
                     kLimit),
         "HTTP/1.1 413"},
        // A sign-in takes a few kilobytes, whatever the record limit.
        {"chunked_sign_in_over_its_limit", chunkedOver("/services/signin", "", 8 << 10),
         "HTTP/1.1 413"},
        {"sign_in_over_its_limit",
         "POST /services/signin HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n" +
             std::string(20000, '['),
         "HTTP/1.1 413"},
        {"header_over_limit",
         "GET /vault/db/time.php HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(8 << 10, 'b') +
             "\r\n\r\n",
         "HTTP/1.1 431"},
        {"not_http", "HELLO THERE\r\n\r\n", "HTTP/1.1 400"},
        // The body is promised but only its start is sent: the 401 comes before the rest.
        {"wrong_token_before_the_body",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n"
         "Authorization: Bearer " +
             std::string(64, 'f') + "\r\nX-Record-Revision: 9\r\n\r\n" + std::string(32 << 10, 'a'),
         "HTTP/1.1 401"},
        {"transfer_coding_not_chunked",
         "POST /vault/db/getdata6.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n"
         "Promo=1&Idpromo=1",
         "HTTP/1.1 400"},
        {"transfer_coding_chunked_then_other",
         "POST /vault/db/getdata6.php HTTP/1.1\r\nHost: x\r\n"
         "Transfer-Encoding: chunked, identity\r\n\r\n",
         "HTTP/1.1 400"},
        {"authorization_twice",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
             owner_.token + "\r\nAuthorization: Bearer " + other_.token +
             "\r\nX-Record-Revision: 9\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400"},
        {"revision_twice",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
             owner_.token +
             "\r\nX-Record-Revision: 9\r\nX-Record-Revision: 10\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400"},
        {"bad_content_length",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nContent-Length: ten\r\n\r\n",
         "HTTP/1.1 400"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = rawExchange(server().port(), c.bytes);
        // The version, a space and the code take 12 characters. No answer at all gives an empty
        // string, which fails here.
        EXPECT_EQ(answer.substr(0, 12), c.statusLine) << answer.substr(0, 200);
        // Body bytes left unread could be taken for the next request on the same connection, so
        // the server has to announce that it is closing it.
        EXPECT_NE(answer.find("Connection: close"), std::string::npos);
        expectUnchanged();
    }
    // After all the refusals the server must still answer an ordinary request.
    auto client = server().client();
    auto r = client.get("/vault/db/time.php");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// The body is handed over together with the headers, so both the interim 100 and the final 200 are
// looked for in one answer. Revision 2 is the next after the seeded 1, which makes this save
// acceptable.
TEST_P(BadInputTest, ExpectContinueWithinLimitIsAnswered) {
    const std::string body = withId(kSave, owner_.id);
    const std::string head = "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                             std::to_string(body.size()) +
                             "\r\nExpect: 100-continue\r\nConnection: close\r\n"
                             "Authorization: Bearer " +
                             owner_.token + "\r\nX-Record-Revision: 2\r\n\r\n";
    const std::string answer = rawExchange(server().port(), head + body);
    // The interim answer is 25 characters long, including the blank line that ends it.
    EXPECT_EQ(answer.substr(0, 25), "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
}

// Takes an id with quotes, a comment marker, wildcards and non-ASCII bytes through account,
// session, save and fetch. The id must keep its exact bytes, as every step looks the player up by
// it.
TEST_P(BadInputTest, IdWithSqlMetacharactersIsStoredVerbatim) {
    const std::string id = "x'); DROP TABLE records; --\"\\ %_* \xd0\x98\xd0\xb4";
    const std::string token = "token-for-a-strange-id";
    auto acct =
        server().store().accountForCredential(sha256Hex("strange-credential"), {id, "Strange"});
    ASSERT_TRUE(acct) << acct.error();
    ASSERT_EQ(acct->id, id);
    // The store is given the token's hash, while the requests below carry the token itself.
    ASSERT_TRUE(server().store().addSession(sha256Hex(token), id, 4'000'000'000, 0, 1));

    const std::string record = R"({"name":"O'Brien \"the\" ; DELETE FROM accounts; --"})";
    auto client = server().client();
    auto saved =
        client.postForm("/vault/db/getdata5.php", saveFields(id, record), saveHeaders(token, 1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    auto fetched =
        client.postForm("/vault/db/lognew3.php", {{"Id", id}, {"SaveFile", ""}}, bearer(token));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->status, 200);
    // An exact comparison, so any escaping left in or quote lost on the way through the database
    // fails.
    EXPECT_EQ(fetched->body, record);
    // The SQL inside the id and the record must not have run against the other player's data
    // either.
    expectUnchanged();
}

TEST_P(BadInputTest, ConnectionsOverTheLimitGet503) {
    // A server of its own, limited to two connections.
    auto small = TestServer::start(GetParam(), [](Settings& s) { s.maxConnections = 2; });
    ASSERT_TRUE(small);
    // These two take up the whole limit and must stay open until the third connection has been
    // answered.
    IdleConnection first(small->port()), second(small->port());
    ASSERT_TRUE(first.connected() && second.connected());
    const std::string answer =
        rawExchange(small->port(), "GET /vault/db/time.php HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 503");
}

// Every TEST_P above runs once for each backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, BadInputTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
