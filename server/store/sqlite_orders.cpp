// The store stand-in's orders in SQLite.
#include "store/sqlite_orders.hpp"

#include "store/sqlite_store.hpp"

namespace caseroll::server {
namespace {

// No conflict clause here: a second order with the same order_id breaks the primary key and comes
// back as an error. consumed is left to its default of 0, so a new order starts open.
constexpr const char* kInsertOrder =
    "INSERT INTO store_orders(order_id, account_id, product_id, price, currency, purchased_at)"
    " VALUES(?, ?, ?, ?, ?, ?)";
constexpr const char* kFindOrder =
    "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
    " FROM store_orders WHERE order_id = ?";
// Keeps the column order of kFindOrder, since orderRow reads both by position. order_id breaks
// ties between orders bought at the same moment.
constexpr const char* kOpenOrders =
    "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
    " FROM store_orders WHERE account_id = ? AND consumed = 0 ORDER BY purchased_at, order_id";
// The consumed = 0 test lets an order be consumed once: a repeat, or a wrong account, matches no
// row and still steps to SQLITE_DONE.
constexpr const char* kConsumeOrder =
    "UPDATE store_orders SET consumed = 1 WHERE order_id = ? AND account_id = ? AND consumed = 0";
constexpr const char* kInsertLedger =
    "INSERT INTO store_ledger(order_id, account_id, product_id, revision, coins, item, no_ads,"
    " pass, consumed_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, strftime('%s'))";
// Sorting by rowid keeps entries in the order they were written, even those that share a
// consumed_at second.
constexpr const char* kLedger =
    "SELECT order_id, account_id, product_id, revision, coins, item, no_ads, pass"
    " FROM store_ledger WHERE account_id = ? ORDER BY rowid";

StoreOrderRow orderRow(SqliteStmt& s) {
    return StoreOrderRow{s.columnText(0), s.columnText(1), s.columnText(2),    s.columnText(3),
                         s.columnText(4), s.columnInt(5),  s.columnInt(6) != 0};
}

}  // namespace

// Looks up by order id alone and takes no lock of its own; it relies on running inside the
// writer's transaction. The account id is not compared here, so the row may belong to another
// account. An unknown order is an empty optional, not an error.
Result<std::optional<StoreOrderRow>> SqliteSaveTx::lockOrder(std::string_view,
                                                             std::string_view orderId) {
    auto sel = conn.prepare(kFindOrder);
    if (!sel) return conn.error("prepare");
    sel->text(orderId);
    const int rc = sel->step();
    if (rc == SQLITE_DONE) return std::optional<StoreOrderRow>();
    if (rc != SQLITE_ROW) return conn.error("find order");
    return std::optional<StoreOrderRow>(orderRow(*sel));
}

Result<SaveOutcome> SqliteSaveTx::storeRecord(std::string_view accountId,
                                              const StoredRecord& record) {
    return SqliteStore::storeRecord(conn, accountId, record);
}

// Closes the order and writes its ledger row within the caller's transaction. It neither commits
// nor rolls back, so an error from here has to reach whoever runs the transaction for the update
// to be undone.
Status SqliteSaveTx::consumeOrder(const LedgerRow& row) {
    auto up = conn.prepare(kConsumeOrder);
    if (!up) return conn.error("prepare");
    up->text(row.orderId).text(row.accountId);
    if (up->step() != SQLITE_DONE) return conn.error("consume order");
    // An update that matched nothing is no SQLite error, so the changed-row count decides. It has
    // to be read before the ledger insert, which changes a row too.
    if (conn.changes() != 1) return Error{"order " + row.orderId + " was not open to consume"};
    auto ins = conn.prepare(kInsertLedger);
    if (!ins) return conn.error("prepare");
    ins->text(row.orderId).text(row.accountId).text(row.productId).integer(row.revision);
    ins->integer(row.grant.coins).text(row.grant.item).integer(row.grant.noAds ? 1 : 0);
    ins->integer(row.grant.pass ? 1 : 0);
    if (ins->step() != SQLITE_DONE) return conn.error("write ledger");
    return success();
}

// The job holds o by reference, which is sound because run blocks until the job has been answered.
Status SqliteStore::addOrder(const StoreOrderRow& o) {
    return writer_->run([&](SqliteConn& conn) -> Status {
        auto ins = conn.prepare(kInsertOrder);
        if (!ins) return conn.error("prepare");
        ins->text(o.orderId).text(o.accountId).text(o.productId).text(o.price).text(o.currency);
        ins->integer(o.purchasedAt);
        if (ins->step() != SQLITE_DONE) return conn.error("add order");
        return success();
    });
}

Result<std::optional<StoreOrderRow>> SqliteStore::findOrder(std::string_view orderId) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kFindOrder);
    if (!sel) return conn->error("prepare");
    sel->text(orderId);
    const int rc = sel->step();
    if (rc == SQLITE_DONE) return std::optional<StoreOrderRow>();
    if (rc != SQLITE_ROW) return conn->error("find order");
    return std::optional<StoreOrderRow>(orderRow(*sel));
}

Result<std::vector<StoreOrderRow>> SqliteStore::unconsumedOrders(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kOpenOrders);
    if (!sel) return conn->error("prepare");
    sel->text(accountId);
    std::vector<StoreOrderRow> out;
    int rc;
    while ((rc = sel->step()) == SQLITE_ROW) out.push_back(orderRow(*sel));
    // The loop also ends on a failed step, so a list cut short becomes an error instead of passing
    // for complete.
    if (rc != SQLITE_DONE) return conn->error("list orders");
    return out;
}

Result<std::vector<LedgerRow>> SqliteStore::ledger(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kLedger);
    if (!sel) return conn->error("prepare");
    sel->text(accountId);
    std::vector<LedgerRow> out;
    int rc;
    while ((rc = sel->step()) == SQLITE_ROW)
        out.push_back({sel->columnText(0), sel->columnText(1), sel->columnText(2),
                       sel->columnInt(3),
                       ProductGrant{sel->columnInt(4), sel->columnText(5), sel->columnInt(6) != 0,
                                    sel->columnInt(7) != 0}});
    if (rc != SQLITE_DONE) return conn->error("read ledger");
    return out;
}

}  // namespace caseroll::server
