#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite_conn.hpp"

namespace caseroll::server {

// Runs `body` inside BEGIN IMMEDIATE ... COMMIT; an error (or a failed commit) rolls back.
template <class F>
auto inTransaction(SqliteConn& conn, F&& body) -> decltype(body()) {
    if (auto st = conn.exec("BEGIN IMMEDIATE"); !st) return Error{st.error()};
    auto result = body();
    if (!result) {
        (void)conn.exec("ROLLBACK");
        return result;
    }
    if (auto st = conn.exec("COMMIT"); !st) {
        (void)conn.exec("ROLLBACK");
        return Error{st.error()};
    }
    return result;
}

// Marks the account's orders of these ids consumed; ids of other accounts are left alone.
Status consumeOrders(SqliteConn& conn, std::string_view accountId,
                     const std::vector<std::string>& orderIds);

}  // namespace caseroll::server
