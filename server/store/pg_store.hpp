/*
 * Declares the PostgreSQL back end of RecordStore. PgSaveTx supplies the calls that applySaveRule
 * makes on its transaction type: lockOrder for each order the save names, then storeRecord once no
 * order is refused, then consumeOrder for each ledger row after the record was stored. The order
 * matters, because a refused save must stop before anything is written. PgStore keeps its reading
 * pool apart from its writer, so a read does not have to wait for a batch of writes to get a
 * connection.
 */
#pragma once

#include <memory>
#include <string>

#include "store/pg_conn.hpp"
#include "store/pool.hpp"
#include "store/record_store.hpp"
#include "store/write_batcher.hpp"

namespace caseroll::server {

// The save rule's statements (store/save_rule.hpp) inside the writer's transaction. Order rows
// are locked FOR UPDATE, so instances sharing the database consume an order once.
struct PgSaveTx {
    // Borrowed, not owned: the connection must outlive this object and have its transaction open,
    // since the row locks last only until that transaction ends.
    PgConn& conn;

    // An empty optional means there is no such order and becomes a refusal, while an Error ends
    // the whole save.
    Result<std::optional<StoreOrderRow>> lockOrder(std::string_view accountId,
                                                   std::string_view orderId);
    // A result with saved false makes applySaveRule return before any order is consumed.
    Result<SaveOutcome> storeRecord(std::string_view accountId, const StoredRecord& record);
    // Runs after the record was written, so on an error only undoing the whole transaction keeps
    // record and orders in step.
    Status consumeOrder(const LedgerRow& row);
};

// PostgreSQL through a small pool of reading connections and one writing connection that
// commits concurrent writes together, so several server instances can share one database. Row
// locks of the upserts keep concurrent saves ordered by revision, across instances too.
class PgStore final : public RecordStore {
public:
    // A factory rather than a public constructor, so that a failure to open comes back as a
    // Result.
    static Result<std::unique_ptr<PgStore>> open(const std::string& url, std::size_t connections);

    Result<Account> accountForCredential(std::string_view credentialHash,
                                         const Account& fresh) override;
    Status addSession(std::string_view tokenHash, std::string_view accountId,
                      std::int64_t createdAt, std::int64_t pruneBefore,
                      std::size_t keepNewest) override;
    Result<std::optional<std::string>> sessionAccount(std::string_view tokenHash,
                                                      std::int64_t notBefore) override;
    Result<bool> createRecord(std::string_view id) override;
    Result<std::optional<StoredRecord>> fetchRecord(std::string_view id) override;
    // For example, a record at revision 7 saved over a stored 7 is not newer: the outcome has
    // saved false and revision 7, and its orders stay unconsumed. An order whose product is not in
    // `products` gets an empty grant in its ledger row.
    Result<SaveOutcome> saveRecord(std::string_view id, const StoredRecord& record,
                                   const std::vector<StoreProduct>& products) override;
    Status reportAchievement(std::string_view accountId, std::string_view achievementId,
                             double percent, std::int64_t at) override;
    Result<std::vector<AchievementEntry>> achievements(std::string_view accountId) override;
    Status submitScore(std::string_view board, std::string_view accountId, std::int64_t score,
                       std::int64_t at) override;
    Result<Board> leaderboard(std::string_view board, std::string_view accountId, int top) override;
    Status addOrder(const StoreOrderRow& order) override;
    Result<std::optional<StoreOrderRow>> findOrder(std::string_view orderId) override;
    Result<std::vector<StoreOrderRow>> unconsumedOrders(std::string_view accountId) override;
    Result<std::vector<LedgerRow>> ledger(std::string_view accountId) override;
    Result<std::int64_t> addHistory(std::string_view accountId,
                                    const std::vector<HistoryEntry>& entries) override;
    Result<HistoryPage> history(std::string_view accountId, std::int64_t offset,
                                std::int64_t limit) override;
    Result<HistoryTallies> historyTallies(std::string_view accountId) override;
    Result<FairSeeds> fairSeeds(std::string_view accountId, const FairSeeds& fresh) override;
    Result<FairSeeds> takeNonces(std::string_view accountId, std::int64_t count,
                                 const FairSeeds& fresh) override;
    Result<RevealedSeed> rotateSeeds(std::string_view accountId, std::string_view serverSeed,
                                     std::string_view clientSeed, std::int64_t at,
                                     const FairSeeds& fresh) override;
    Result<std::vector<RevealedSeed>> revealedSeeds(std::string_view accountId,
                                                    std::int64_t limit) override;

    // The record upsert alone, inside the writer's transaction.
    static Result<SaveOutcome> storeRecord(PgConn& conn, std::string_view id,
                                           const StoredRecord& record);

private:
    // Leaves writer_ null, so an object is usable only once open has filled it in.
    PgStore() = default;

    Pool<PgConn> pool_;
    // Declared after pool_, so it is destroyed first.
    std::unique_ptr<WriteBatcher<PgConn>> writer_;
};

}  // namespace caseroll::server
