/*
 * Puts an account with a saved record on the test server through HTTP requests, and reads a record
 * back directly from the server's store. Seeding registers first with an empty save, then uploads
 * the real one under the same token.
 */
#include "support/seeded_account.hpp"

#include <gtest/gtest.h>

#include "state/save_data.hpp"

namespace caseroll::test {

using namespace server::test;

std::optional<Player> seededAccount(TestServer& server, const std::string& credential,
                                    const SaveData& record) {
    auto p = server.signIn(credential);
    if (!p) return std::nullopt;
    auto c = server.client();
    auto reg =
        c.postForm("/vault/db/regcase3.php", {{"Id", p->id}, {"SaveFile", ""}}, bearer(p->token));
    auto save =
        c.postForm("/vault/db/getdata5.php", saveFields(p->id, toJson(record), record.money),
                   saveHeaders(p->token, 1));
    // Both requests have been sent by now, so the message can show both answers whichever failed.
    if (statusOf(reg) != 200 || statusOf(save) != 200) {
        ADD_FAILURE() << "seeding failed: " << bodyOf(reg) << " / " << bodyOf(save);
        return std::nullopt;
    }
    return p;
}

std::string storedRecord(TestServer& server, const std::string& id) {
    auto r = server.store().fetchRecord(id);
    if (!r) {
        ADD_FAILURE() << r.error();
        return {};
    }
    // A missing record is a normal result and gives empty text; only a store error fails the test.
    return r.value() ? r.value()->saveFile : std::string();
}

}  // namespace caseroll::test
