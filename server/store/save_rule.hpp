#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "store/record_store.hpp"

namespace caseroll::server {

// The one rule of a save, for every back end, inside the transaction of the save:
//
//   A save may name store orders only if every one of them exists, is this account's and is
//   not consumed; otherwise it is refused whole and nothing is stored. The record is stored
//   only when its revision is newer than the stored one; otherwise nothing is stored and no
//   order is consumed. A stored record consumes its orders, each with one ledger row that
//   says what it granted.
//
// `Tx` is the back end's statements inside the running transaction:
//   Result<std::optional<StoreOrderRow>> lockOrder(accountId, orderId): the order, locked
//       against other writers until the transaction ends;
//   Result<SaveOutcome> storeRecord(accountId, record): the upsert of a newer revision;
//   Status consumeOrder(const LedgerRow&): marks the order consumed (failing when it was not
//       this account's unconsumed order) and writes the ledger row.
template <class Tx>
Result<SaveOutcome> applySaveRule(Tx& tx, std::string_view accountId, const StoredRecord& record,
                                  const std::vector<StoreProduct>& products) {
    SaveOutcome outcome;
    std::vector<LedgerRow> ledger;
    for (const std::string& id : record.consumesOrders) {
        auto order = tx.lockOrder(accountId, id);
        if (!order) return Error{order.error()};
        const std::optional<StoreOrderRow>& o = order.value();
        const char* reason = !o                          ? "unknown order"
                             : o->accountId != accountId ? "an order of another account"
                             : o->consumed               ? "the order was consumed already"
                                                         : nullptr;
        if (reason) {
            outcome.refused.push_back({id, reason});
            continue;
        }
        const StoreProduct* product = findProduct(products, o->productId);
        ledger.push_back({id, std::string(accountId), o->productId, record.revision,
                          product ? product->grant : ProductGrant{}});
    }
    if (!outcome.refused.empty()) return outcome;
    auto stored = tx.storeRecord(accountId, record);
    if (!stored || !stored->saved) return stored;
    for (const LedgerRow& row : ledger)
        if (auto st = tx.consumeOrder(row); !st) return Error{st.error()};
    return stored;
}

}  // namespace caseroll::server
