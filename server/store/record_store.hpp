#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/store_products.hpp"
#include "util/result.hpp"

namespace caseroll::server {

struct Account {
    std::string id;
    std::string name;
};

// Everything a save post stores for one account, with the client's revision number.
struct StoredRecord {
    std::string saveFile;
    std::string lastSeen;
    std::int64_t coins = 0;
    std::int64_t donate = 0;
    std::string donateTime;
    std::int64_t revision = 0;
    // Store orders this record grants: each must be this account's and unconsumed, or the
    // save is refused; they are consumed in the transaction that stores the record.
    std::vector<std::string> consumesOrders;
};

// A completed checkout of the store stand-in.
struct StoreOrderRow {
    std::string orderId;
    std::string accountId;
    std::string productId;
    std::string price;
    std::string currency;
    std::int64_t purchasedAt = 0;
    bool consumed = false;
};

// An order a save named that it may not consume, and why.
struct RefusedOrder {
    std::string orderId;
    std::string reason;

    bool operator==(const RefusedOrder&) const = default;
};

struct SaveOutcome {
    bool saved = false;  // false: refused orders or a stored revision not older; nothing changed
    std::int64_t revision = 0;  // the stored revision after the call; 0 when orders were refused
    std::vector<RefusedOrder> refused;
};

// A consumed order with what it granted, written by the save that consumed it.
struct LedgerRow {
    std::string orderId;
    std::string accountId;
    std::string productId;
    std::int64_t revision = 0;  // the record revision that carries the grant
    ProductGrant grant;
};

struct AchievementEntry {
    std::string id;
    double percent = 0;
};

struct BoardEntry {
    std::int64_t rank = 0;  // 1 + the number of strictly higher scores
    std::string accountId;
    std::string name;
    std::int64_t score = 0;
};

struct Board {
    std::vector<BoardEntry> top;
    std::optional<BoardEntry> own;
};

// How a seeded draw came about, as the game posted it with its entry.
struct HistoryFair {
    std::int64_t nonce = 0;
    std::string clientSeed;
    std::string seedHash;  // 64 lower-case hex digits: the commitment shown before the roll
    std::string column;    // a contract's input rarity; empty for none
    // Filled on the history page only, and only when the nonce lies in a revealed range of
    // the account: that range's server seed and client seed. Empty while the seed is current.
    std::string revealedServerSeed, revealedClientSeed;
};

// One recorded action of a player: an opening, a shop purchase, a contract or a sale.
struct HistoryEntry {
    std::string id;  // chosen by the game; posting the same id again stores nothing new
    std::string kind;
    std::int64_t at = 0;  // unix seconds, when it happened in the game
    std::int64_t caseNumber = -1;
    std::string sprite, name, rarity;
    bool stattrack = false;
    std::int64_t paid = 0;            // coins the player paid
    std::int64_t value = 0;           // what the item is worth, or the coins a sale brought
    std::optional<HistoryFair> fair;  // none for unseeded draws and entries stored before
};

struct HistoryPage {
    std::vector<HistoryEntry> entries;  // newest first
    std::int64_t total = 0;
};

// Entries of one kind, case, rarity and value, counted, with the coins they cost. Entries of
// one value are counted together so that what selling them pays is each one's sale value.
struct HistoryTally {
    std::string kind;
    std::int64_t caseNumber = 0;
    std::string rarity;
    std::int64_t each = 0;  // the value of each entry
    std::int64_t count = 0, paid = 0;
};

struct HistoryTallies {
    std::vector<HistoryTally> tallies;
    std::optional<HistoryEntry> best;  // the opening of the highest value, the first one reached
};

// The seeds of an account's verifiable rolls. The server seed is 64 hex digits and stays
// secret while it is current.
struct FairSeeds {
    std::string serverSeed;
    std::string clientSeed;
    std::int64_t nextNonce = 0;   // the account's next opening; never handed out twice
    std::int64_t firstNonce = 0;  // the first nonce under this server seed
};

// A server seed that was current for nonces firstNonce up to (not including) endNonce.
struct RevealedSeed {
    std::string serverSeed, clientSeed;
    std::int64_t firstNonce = 0, endNonce = 0;
    std::int64_t revealedAt = 0;
};

// Accounts, sessions, player records, achievements and scores. Credentials and tokens arrive
// here already hashed. Every method is safe to call from several threads at once. Methods
// block on storage (a write waits for its group commit): call them from the storage
// executor, never from a network thread.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // The account holding this credential; `fresh` is created for it when none does.
    virtual Result<Account> accountForCredential(std::string_view credentialHash,
                                                 const Account& fresh) = 0;
    // Adds a session, drops this account's sessions created before `pruneBefore` and keeps
    // at most `keepNewest` of its sessions, the new one among them.
    virtual Status addSession(std::string_view tokenHash, std::string_view accountId,
                              std::int64_t createdAt, std::int64_t pruneBefore,
                              std::size_t keepNewest) = 0;
    // The account of a session created at or after `notBefore`.
    virtual Result<std::optional<std::string>> sessionAccount(std::string_view tokenHash,
                                                              std::int64_t notBefore) = 0;

    // Creates an empty record at revision 0; false when the account already has one.
    virtual Result<bool> createRecord(std::string_view id) = 0;
    virtual Result<std::optional<StoredRecord>> fetchRecord(std::string_view id) = 0;
    // Applies the save rule of store/save_rule.hpp; `products` say what each order grants.
    virtual Result<SaveOutcome> saveRecord(std::string_view id, const StoredRecord& record,
                                           const std::vector<StoreProduct>& products) = 0;

    // Keeps the highest percent reported for each achievement.
    virtual Status reportAchievement(std::string_view accountId, std::string_view achievementId,
                                     double percent, std::int64_t at) = 0;
    virtual Result<std::vector<AchievementEntry>> achievements(std::string_view accountId) = 0;

    // Keeps each player's best score on each board.
    virtual Status submitScore(std::string_view board, std::string_view accountId,
                               std::int64_t score, std::int64_t at) = 0;
    virtual Result<Board> leaderboard(std::string_view board, std::string_view accountId,
                                      int top) = 0;

    // Store orders: added at checkout, consumed by the save that grants them (saveRecord).
    virtual Status addOrder(const StoreOrderRow& order) = 0;
    virtual Result<std::optional<StoreOrderRow>> findOrder(std::string_view orderId) = 0;
    // The account's orders not yet consumed, oldest first.
    virtual Result<std::vector<StoreOrderRow>> unconsumedOrders(std::string_view accountId) = 0;
    // The account's consumed orders with their grants, in the order they were consumed.
    virtual Result<std::vector<LedgerRow>> ledger(std::string_view accountId) = 0;

    // The account's history: entries whose id it already holds are left out; the number of
    // entries stored comes back. Each also goes into the tallies, in the same transaction.
    virtual Result<std::int64_t> addHistory(std::string_view accountId,
                                            const std::vector<HistoryEntry>& entries) = 0;
    // A page of the account's history, each seeded entry with the revealed seed that served
    // its nonce, if any.
    virtual Result<HistoryPage> history(std::string_view accountId, std::int64_t offset,
                                        std::int64_t limit) = 0;
    virtual Result<HistoryTallies> historyTallies(std::string_view accountId) = 0;

    // The account's current seeds; `fresh` (nonces from 0) becomes them when it has none.
    virtual Result<FairSeeds> fairSeeds(std::string_view accountId, const FairSeeds& fresh) = 0;
    // Takes `count` nonces in one step: the answer's nextNonce is the first of them.
    virtual Result<FairSeeds> takeNonces(std::string_view accountId, std::int64_t count,
                                         const FairSeeds& fresh) = 0;
    // Reveals the current server seed and commits `serverSeed` with `clientSeed` (the current
    // client seed when empty); answers the seed revealed.
    virtual Result<RevealedSeed> rotateSeeds(std::string_view accountId,
                                             std::string_view serverSeed,
                                             std::string_view clientSeed, std::int64_t at,
                                             const FairSeeds& fresh) = 0;
    // Revealed seeds, newest first.
    virtual Result<std::vector<RevealedSeed>> revealedSeeds(std::string_view accountId,
                                                            std::int64_t limit) = 0;
};

}  // namespace caseroll::server
