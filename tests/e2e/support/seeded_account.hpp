#pragma once

#include <optional>
#include <string>

#include "state/record.hpp"
#include "support/test_server.hpp"

namespace caseroll::test {

// A returning player: signed in on the server with a stored record, as an earlier install
// would have left it.
std::optional<server::test::Player> seededAccount(server::test::TestServer& server,
                                                  const std::string& credential,
                                                  const SaveData& record);

// The record the server holds for the account, as text; empty when there is none.
std::string storedRecord(server::test::TestServer& server, const std::string& id);

}  // namespace caseroll::test
