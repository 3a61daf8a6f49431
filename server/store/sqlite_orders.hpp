#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_store.hpp"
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

// The save rule's statements (store/save_rule.hpp) inside the writer's transaction, which
// BEGIN IMMEDIATE makes the only writer of the file.
struct SqliteSaveTx {
    SqliteConn& conn;

    Result<std::optional<StoreOrderRow>> lockOrder(std::string_view accountId,
                                                   std::string_view orderId);
    Result<SaveOutcome> storeRecord(std::string_view accountId, const StoredRecord& record);
    Status consumeOrder(const LedgerRow& row);
};

}  // namespace caseroll::server
