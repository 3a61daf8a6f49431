// The store stand-in's orders in SQLite.
#include "store/sqlite_orders.hpp"

#include "store/sqlite_store.hpp"

namespace caseroll::server {
namespace {

constexpr const char* kInsertOrder =
    "INSERT INTO store_orders(order_id, account_id, product_id, price, currency, purchased_at)"
    " VALUES(?, ?, ?, ?, ?, ?)";
constexpr const char* kFindOrder =
    "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
    " FROM store_orders WHERE order_id = ?";
constexpr const char* kOpenOrders =
    "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
    " FROM store_orders WHERE account_id = ? AND consumed = 0 ORDER BY purchased_at, order_id";
constexpr const char* kConsumeOrder =
    "UPDATE store_orders SET consumed = 1 WHERE order_id = ? AND account_id = ?";

StoreOrderRow orderRow(SqliteStmt& s) {
    return StoreOrderRow{s.columnText(0), s.columnText(1), s.columnText(2),    s.columnText(3),
                         s.columnText(4), s.columnInt(5),  s.columnInt(6) != 0};
}

}  // namespace

Status consumeOrders(SqliteConn& conn, std::string_view accountId,
                     const std::vector<std::string>& orderIds) {
    for (const auto& id : orderIds) {
        auto up = conn.prepare(kConsumeOrder);
        if (!up) return conn.error("prepare");
        up->text(id).text(accountId);
        if (up->step() != SQLITE_DONE) return conn.error("consume order");
    }
    return success();
}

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
    if (rc != SQLITE_DONE) return conn->error("list orders");
    return out;
}

}  // namespace caseroll::server
