/*
 * Creates the PostgreSQL schema, prepares the statements by name on each lasting connection, and
 * implements accounts, sessions, records, achievements, scores and store orders on top of them.
 * Writes here are lambdas run on the single writer connection through a WriteBatcher; they fill
 * locals captured by reference, which are returned only when the run succeeds. Reads borrow a
 * connection from the pool and so see committed data only. Saving a record goes through the save
 * rule, which calls back into PgSaveTx to lock orders, store the record and consume the orders on
 * that same writer connection. open() has to succeed before anything else can be used.
 */
#include "store/pg_store.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "store/save_rule.hpp"

namespace caseroll::server {
namespace {

// The advisory lock keeps instances that start together from racing on CREATE ... IF NOT EXISTS.
constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(7310412);
CREATE TABLE IF NOT EXISTS accounts(
  id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions(account_id, created_at);
CREATE TABLE IF NOT EXISTS records(
  id TEXT PRIMARY KEY, save_file BYTEA NOT NULL, last_seen BYTEA NOT NULL, coins BIGINT NOT NULL,
  donate BIGINT NOT NULL, donate_time BYTEA NOT NULL, revision BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS achievements(
  account_id TEXT NOT NULL, achievement_id TEXT NOT NULL, percent DOUBLE PRECISION NOT NULL,
  updated_at BIGINT NOT NULL, PRIMARY KEY(account_id, achievement_id));
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, account_id TEXT NOT NULL, score BIGINT NOT NULL,
  updated_at BIGINT NOT NULL, PRIMARY KEY(board, account_id));
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC);
CREATE TABLE IF NOT EXISTS store_orders(
  order_id TEXT PRIMARY KEY, account_id TEXT NOT NULL, product_id TEXT NOT NULL,
  price TEXT NOT NULL, currency TEXT NOT NULL, purchased_at BIGINT NOT NULL,
  consumed BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX IF NOT EXISTS store_orders_open ON store_orders(account_id, consumed, purchased_at);
CREATE TABLE IF NOT EXISTS store_ledger(
  seq BIGSERIAL UNIQUE, order_id TEXT PRIMARY KEY, account_id TEXT NOT NULL,
  product_id TEXT NOT NULL, revision BIGINT NOT NULL, coins BIGINT NOT NULL, item TEXT NOT NULL,
  no_ads BOOLEAN NOT NULL, pass BOOLEAN NOT NULL, consumed_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS store_ledger_by_account ON store_ledger(account_id, seq);
CREATE TABLE IF NOT EXISTS history(
  seq BIGSERIAL PRIMARY KEY, account_id TEXT NOT NULL, entry_id TEXT NOT NULL,
  kind TEXT NOT NULL, at BIGINT NOT NULL, case_number BIGINT NOT NULL, sprite TEXT NOT NULL,
  name TEXT NOT NULL, rarity TEXT NOT NULL, stattrack BOOLEAN NOT NULL, paid BIGINT NOT NULL,
  value BIGINT NOT NULL, UNIQUE(account_id, entry_id));
CREATE INDEX IF NOT EXISTS history_by_time ON history(account_id, at DESC, seq DESC);
CREATE INDEX IF NOT EXISTS history_by_value ON history(account_id, kind, value DESC, seq);
CREATE TABLE IF NOT EXISTS history_tallies(
  account_id TEXT NOT NULL, kind TEXT NOT NULL, case_number BIGINT NOT NULL, rarity TEXT NOT NULL,
  count BIGINT NOT NULL, paid BIGINT NOT NULL, value BIGINT NOT NULL,
  PRIMARY KEY(account_id, kind, case_number, rarity));
CREATE TABLE IF NOT EXISTS fair_seeds(
  account_id TEXT PRIMARY KEY, server_seed TEXT NOT NULL, client_seed TEXT NOT NULL,
  next_nonce BIGINT NOT NULL, first_nonce BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS fair_revealed(
  seq BIGSERIAL PRIMARY KEY, account_id TEXT NOT NULL, server_seed TEXT NOT NULL,
  client_seed TEXT NOT NULL, first_nonce BIGINT NOT NULL, end_nonce BIGINT NOT NULL,
  revealed_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS fair_revealed_by_account ON fair_revealed(account_id, seq DESC);
CREATE INDEX IF NOT EXISTS fair_revealed_by_nonce ON fair_revealed(account_id, first_nonce);
ALTER TABLE history ADD COLUMN IF NOT EXISTS fair_nonce BIGINT,
  ADD COLUMN IF NOT EXISTS fair_client_seed TEXT, ADD COLUMN IF NOT EXISTS fair_seed_hash TEXT,
  ADD COLUMN IF NOT EXISTS fair_column TEXT;
COMMIT;
)sql";

// Callers pass parameters in the order of $1, $2 and so on and read columns by index, so
// reordering a list here means changing its readers too. Where a conflict clause carries a WHERE,
// a value that is not greater leaves the row untouched and the command still succeeds: with a
// score of 90 stored, submitting 80 changes nothing. history_page cuts out the page before it
// joins the revealed ranges, so OFFSET and LIMIT count entries and not joined rows.
constexpr PgStatement kStatements[] = {
    {"insert_account",
     "INSERT INTO accounts(id, credential_hash, name, created_at)"
     " VALUES($1, $2, $3, extract(epoch from now())::bigint) ON CONFLICT(credential_hash) DO "
     "NOTHING"},
    {"account_by_credential", "SELECT id, name FROM accounts WHERE credential_hash = $1"},
    {"insert_session",
     "INSERT INTO sessions(token_hash, account_id, created_at) VALUES($1, $2, $3)"},
    {"prune_sessions", "DELETE FROM sessions WHERE account_id = $1 AND created_at < $2"},
    {"keep_newest_sessions",
     "DELETE FROM sessions WHERE account_id = $1 AND token_hash <> $2 AND token_hash NOT IN"
     " (SELECT token_hash FROM sessions WHERE account_id = $1 AND token_hash <> $2"
     " ORDER BY created_at DESC LIMIT $3)"},
    {"session_account",
     "SELECT account_id FROM sessions WHERE token_hash = $1 AND created_at >= $2"},
    {"create_record",
     "INSERT INTO records(id, save_file, last_seen, coins, donate, donate_time, revision)"
     " VALUES($1, ''::bytea, ''::bytea, 0, 0, ''::bytea, 0) ON CONFLICT(id) DO NOTHING"},
    {"fetch_record",
     "SELECT save_file, last_seen, coins, donate, donate_time, revision FROM records WHERE id = "
     "$1"},
    {"save_record",
     "INSERT INTO records AS r(id, save_file, last_seen, coins, donate, donate_time, revision)"
     " VALUES($1, $2, $3, $4, $5, $6, $7) ON CONFLICT(id) DO UPDATE SET save_file = "
     "excluded.save_file,"
     " last_seen = excluded.last_seen, coins = excluded.coins, donate = excluded.donate,"
     " donate_time = excluded.donate_time, revision = excluded.revision"
     " WHERE excluded.revision > r.revision RETURNING revision"},
    {"record_revision", "SELECT revision FROM records WHERE id = $1"},
    {"report_achievement",
     "INSERT INTO achievements AS a(account_id, achievement_id, percent, updated_at)"
     " VALUES($1, $2, $3, $4) ON CONFLICT(account_id, achievement_id) DO UPDATE SET"
     " percent = excluded.percent, updated_at = excluded.updated_at"
     " WHERE excluded.percent > a.percent"},
    {"achievements",
     "SELECT achievement_id, percent FROM achievements WHERE account_id = $1 ORDER BY "
     "achievement_id"},
    {"submit_score",
     "INSERT INTO scores AS s(board, account_id, score, updated_at) VALUES($1, $2, $3, $4)"
     " ON CONFLICT(board, account_id) DO UPDATE SET score = excluded.score,"
     " updated_at = excluded.updated_at WHERE excluded.score > s.score"},
    {"board_top",
     "SELECT s.account_id, COALESCE(a.name, ''), s.score,"
     " (SELECT COUNT(*) FROM scores h WHERE h.board = s.board AND h.score > s.score) + 1"
     " FROM scores s LEFT JOIN accounts a ON a.id = s.account_id WHERE s.board = $1"
     " ORDER BY s.score DESC, s.updated_at, s.account_id LIMIT $2"},
    {"board_own",
     "SELECT s.account_id, COALESCE(a.name, ''), s.score,"
     " (SELECT COUNT(*) FROM scores h WHERE h.board = s.board AND h.score > s.score) + 1"
     " FROM scores s LEFT JOIN accounts a ON a.id = s.account_id"
     " WHERE s.board = $1 AND s.account_id = $2"},
    {"add_order",
     "INSERT INTO store_orders(order_id, account_id, product_id, price, currency, purchased_at)"
     " VALUES($1, $2, $3, $4, $5, $6)"},
    {"find_order",
     "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
     " FROM store_orders WHERE order_id = $1"},
    {"open_orders",
     "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
     " FROM store_orders WHERE account_id = $1 AND NOT consumed ORDER BY purchased_at, order_id"},
    // Only the account's own order row is locked, so a save naming another account's order
    // never waits on (or holds up) that account's saves.
    {"lock_own_order",
     "SELECT order_id, account_id, product_id, price, currency, purchased_at, consumed"
     " FROM store_orders WHERE order_id = $1 AND account_id = $2 FOR UPDATE"},
    {"consume_order",
     "UPDATE store_orders SET consumed = TRUE WHERE order_id = $1 AND account_id = $2"
     " AND NOT consumed"},
    {"insert_ledger",
     "INSERT INTO store_ledger(order_id, account_id, product_id, revision, coins, item, no_ads,"
     " pass, consumed_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, extract(epoch from "
     "now())::bigint)"},
    {"ledger",
     "SELECT order_id, account_id, product_id, revision, coins, item, no_ads, pass"
     " FROM store_ledger WHERE account_id = $1 ORDER BY seq"},
    {"insert_history",
     "INSERT INTO history(account_id, entry_id, kind, at, case_number, sprite, name, rarity,"
     " stattrack, paid, value, fair_nonce, fair_client_seed, fair_seed_hash, fair_column)"
     " VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)"
     " ON CONFLICT(account_id, entry_id) DO NOTHING"},
    {"tally_history",
     "INSERT INTO history_tallies AS t(account_id, kind, case_number, rarity, count, paid, value)"
     " VALUES($1, $2, $3, $4, 1, $5, $6) ON CONFLICT(account_id, kind, case_number, rarity)"
     " DO UPDATE SET"
     " count = t.count + 1, paid = t.paid + excluded.paid, value = t.value + excluded.value"},
    // Revealed ranges never overlap, so each entry of the page meets at most one.
    {"history_page",
     "SELECT h.entry_id, h.kind, h.at, h.case_number, h.sprite, h.name, h.rarity, h.stattrack,"
     " h.paid, h.value, h.fair_nonce, h.fair_client_seed, h.fair_seed_hash, h.fair_column,"
     " r.server_seed, r.client_seed"
     " FROM (SELECT * FROM history WHERE account_id = $1 ORDER BY at DESC, seq DESC"
     " OFFSET $2 LIMIT $3) h"
     " LEFT JOIN fair_revealed r ON r.account_id = $1 AND h.fair_nonce >= r.first_nonce"
     " AND h.fair_nonce < r.end_nonce ORDER BY h.at DESC, h.seq DESC"},
    {"history_count", "SELECT COALESCE(SUM(count), 0) FROM history_tallies WHERE account_id = $1"},
    {"history_tallies",
     "SELECT kind, case_number, rarity, value, COUNT(*), SUM(paid) FROM history"
     " WHERE account_id = $1 GROUP BY kind, case_number, rarity, value"
     " ORDER BY kind, case_number, rarity, value"},
    {"history_best",
     "SELECT entry_id, kind, at, case_number, sprite, name, rarity, stattrack, paid, value,"
     " fair_nonce, fair_client_seed, fair_seed_hash, fair_column"
     " FROM history WHERE account_id = $1 AND kind = 'open' ORDER BY value DESC, seq LIMIT 1"},
    {"fair_create",
     "INSERT INTO fair_seeds(account_id, server_seed, client_seed, next_nonce, first_nonce)"
     " VALUES($1, $2, $3, 0, 0) ON CONFLICT(account_id) DO NOTHING"},
    {"fair_current",
     "SELECT server_seed, client_seed, next_nonce, first_nonce FROM fair_seeds"
     " WHERE account_id = $1 FOR UPDATE"},
    {"fair_take",
     "UPDATE fair_seeds SET next_nonce = next_nonce + $2 WHERE account_id = $1"
     " RETURNING server_seed, client_seed, next_nonce - $2, first_nonce"},
    {"fair_reveal",
     "INSERT INTO fair_revealed(account_id, server_seed, client_seed, first_nonce, end_nonce,"
     " revealed_at) VALUES($1, $2, $3, $4, $5, $6)"},
    {"fair_commit",
     "UPDATE fair_seeds SET server_seed = $2, client_seed = $3, first_nonce = next_nonce"
     " WHERE account_id = $1"},
    {"fair_revealed",
     "SELECT server_seed, client_seed, first_nonce, end_nonce, revealed_at FROM fair_revealed"
     " WHERE account_id = $1 ORDER BY seq DESC LIMIT $2"},
};

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Seventeen significant digits are enough to read back exactly the same double, so 0.1 is sent as
// 0.10000000000000001. The longest such text, with sign and exponent, fits well within the buffer.
std::string num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The rank is the last column of the query but the first field of the entry. It is one more than
// the number of higher scores, so 90, 80, 80 and 70 rank 1, 2, 2 and 4.
BoardEntry boardEntry(const PGresult* r, int row) {
    return BoardEntry{pgTextInt(r, row, 3), pgValue(r, row, 0), pgValue(r, row, 1),
                      pgTextInt(r, row, 2)};
}

}  // namespace

// Builds the store in three steps: the schema over a short-lived connection, then the writer, then
// the pool. An error at any step returns at once and the half-built store is released with its
// connections. The schema uses IF NOT EXISTS throughout, so running it at each start leaves
// existing tables and their rows alone.
Result<std::unique_ptr<PgStore>> PgStore::open(const std::string& url, std::size_t connections) {
    std::unique_ptr<PgStore> store(new PgStore());
    {
        // The tables come first: statements are prepared against them.
        auto setup = PgConn::connect(url, {});
        // This connection gets an empty statement list, because on a new database preparing would
        // fail for want of the tables. It lives only in this block.
        if (!setup) return Error{setup.error()};
        if (auto st = setup.value()->exec(kSchema); !st) return Error{st.error()};
    }
    auto writer = PgConn::connect(url, kStatements);
    if (!writer) return Error{writer.error()};
    store->writer_ = std::make_unique<WriteBatcher<PgConn>>(std::move(writer.value()));
    // At least one connection is added even when 0 is asked for, since the reads depend on the
    // pool having one to lend. The writer comes on top: a value of 4 gives five lasting
    // connections.
    for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i) {
        auto conn = PgConn::connect(url, kStatements);
        if (!conn) return Error{conn.error()};
        store->pool_.add(std::move(conn.value()));
    }
    return store;
}

// Finds the account of a credential or creates it, in one write. The insert does nothing if the
// credential hash is already known, so fresh supplies the id and name only for a new credential. A
// fresh id that is already in use under another credential is not covered by the conflict clause
// and comes back as an error.
Result<Account> PgStore::accountForCredential(std::string_view credentialHash,
                                              const Account& fresh) {
    Account found;
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto r = conn.run("insert_account", {{fresh.id}, {credentialHash}, {fresh.name}});
                !r)
                return Error{r.error()};
            // The row is read back instead of returning fresh, because the insert may have been
            // skipped and the stored id and name are the ones that count.
            auto r = conn.run("account_by_credential", {{credentialHash}});
            if (!r) return Error{r.error()};
            if (PQntuples(r->get()) != 1) return Error{"PostgreSQL: the new account is missing"};
            found = Account{pgValue(r->get(), 0, 0), pgValue(r->get(), 0, 1)};
            return success();
        },
        std::string(credentialHash));
    if (!st) return Error{st.error()};
    return found;
}

// Adds a session and trims the account's older ones in the same write. With keepNewest at 5, the
// new session and the 4 newest others remain; with 0 or 1, only the new one does. Raising 0 to 1
// before subtracting keeps the unsigned value from wrapping round to a huge limit.
Status PgStore::addSession(std::string_view tokenHash, std::string_view accountId,
                           std::int64_t createdAt, std::int64_t pruneBefore,
                           std::size_t keepNewest) {
    // The new session counts as one of those kept.
    const std::string others =
        num(static_cast<std::int64_t>(std::max<std::size_t>(keepNewest, 1) - 1));
    return writer_->run(
        [&](PgConn& conn) -> Status {
            // Sessions created before pruneBefore go first, whatever the limit on their number;
            // one created exactly at that time stays.
            if (auto r = conn.run("prune_sessions", {{accountId}, {num(pruneBefore)}}); !r)
                return Error{r.error()};
            if (auto r = conn.run("insert_session", {{tokenHash}, {accountId}, {num(createdAt)}});
                !r)
                return Error{r.error()};
            // This must follow the insert and names the new token, which the statement leaves out
            // of both the deletion and the count. So the new session survives even if others carry
            // the same or a later creation time.
            if (auto r = conn.run("keep_newest_sessions", {{accountId}, {tokenHash}, {others}}); !r)
                return Error{r.error()};
            return success();
        },
        std::string(accountId));
}

// Looks up the account behind a token. A session created exactly at notBefore still counts, and an
// older one gives the same empty result as an unknown token, so the caller cannot tell them apart.
// An error means the query itself failed.
Result<std::optional<std::string>> PgStore::sessionAccount(std::string_view tokenHash,
                                                           std::int64_t notBefore) {
    auto conn = pool_.borrow();
    auto r = conn->run("session_account", {{tokenHash}, {num(notBefore)}});
    if (!r) return Error{r.error()};
    if (PQntuples(r->get()) == 0) return std::optional<std::string>();
    return std::optional<std::string>(pgValue(r->get(), 0, 0));
}

// Makes an empty record at revision 0 if the id has none, and returns true only when this call
// made it. An existing record keeps its contents. Starting at 0 lets a first save with revision 1
// pass the check in save_record.
Result<bool> PgStore::createRecord(std::string_view id) {
    bool created = false;
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            auto r = conn.run("create_record", {{id}});
            if (!r) return Error{r.error()};
            // PostgreSQL reports 0 affected rows when ON CONFLICT DO NOTHING skips the insert, so
            // the count tells a new record from an old one without another query.
            created = std::string_view(PQcmdTuples(r->get())) == "1";
            return success();
        },
        std::string(id));
    if (!st) return Error{st.error()};
    return created;
}

// Returns the stored record, or an empty optional for an unknown id, which is not an error.
Result<std::optional<StoredRecord>> PgStore::fetchRecord(std::string_view id) {
    auto conn = pool_.borrow();
    // Binary results: the record's bytes arrive as they are, without bytea's hex text.
    auto r = conn->run("fetch_record", {{id}}, true);
    if (!r) return Error{r.error()};
    const PGresult* res = r->get();
    if (PQntuples(res) == 0) return std::optional<StoredRecord>();
    // The binary format holds for the whole result and not just the bytea columns, so the integers
    // here need pgBinaryInt where the text queries use pgTextInt.
    return std::optional<StoredRecord>(StoredRecord{pgValue(res, 0, 0),
                                                    pgValue(res, 0, 1),
                                                    pgBinaryInt(res, 0, 2),
                                                    pgBinaryInt(res, 0, 3),
                                                    pgValue(res, 0, 4),
                                                    pgBinaryInt(res, 0, 5),
                                                    {}});
}

// Applies the save rule to the record in one write and returns its outcome. A save that loses to a
// stored revision is a normal outcome and not an error, so callers must look at the outcome as
// well as at the result.
Result<SaveOutcome> PgStore::saveRecord(std::string_view id, const StoredRecord& rec,
                                        const std::vector<StoreProduct>& products) {
    SaveOutcome outcome;
    // The record and the consumption of the orders it grants commit together or not at all.
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            // The adapter carries the writer's connection into the rule, so the order locks, the
            // record and the ledger rows all belong to the transaction of this write.
            PgSaveTx tx{conn};
            auto applied = applySaveRule(tx, id, rec, products);
            if (!applied) return Error{applied.error()};
            outcome = std::move(applied.value());
            return success();
        },
        std::string(id));
    if (!st) return Error{st.error()};
    return outcome;
}

// Stores the record if it is new or its revision is higher than the stored one. With revision 7
// stored, saving 8 returns true and 8, while saving 7 again returns false and 7 and changes
// nothing. The fields marked true are the bytea columns.
Result<SaveOutcome> PgStore::storeRecord(PgConn& conn, std::string_view id,
                                         const StoredRecord& rec) {
    auto r = conn.run("save_record", {{id},
                                      {rec.saveFile, true},
                                      {rec.lastSeen, true},
                                      {num(rec.coins)},
                                      {num(rec.donate)},
                                      {rec.donateTime, true},
                                      {num(rec.revision)}});
    if (!r) return Error{r.error()};
    // RETURNING yields a row only when the insert or the update took place, so one row means the
    // save was accepted.
    if (PQntuples(r->get()) == 1) return SaveOutcome{true, rec.revision, {}};
    // The refused upsert does not say what it lost to, so the stored revision is read separately
    // and handed back for the caller to compare with its own.
    auto cur = conn.run("record_revision", {{id}});
    if (!cur) return Error{cur.error()};
    if (PQntuples(cur->get()) != 1) return Error{"PostgreSQL: the record is missing"};
    return SaveOutcome{false, pgTextInt(cur->get(), 0, 0), {}};
}

// Keeps the highest percent reported for the achievement. With 40 stored, a report of 25 or of 40
// leaves both the percent and its time as they were, and the call still succeeds, so reports may
// arrive late or twice.
Status PgStore::reportAchievement(std::string_view accountId, std::string_view achievementId,
                                  double percent, std::int64_t at) {
    return writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto r = conn.run("report_achievement",
                                  {{accountId}, {achievementId}, {num(percent)}, {num(at)}});
                !r)
                return Error{r.error()};
            return success();
        },
        std::string(accountId));
}

// Lists the account's achievements by id; an account without any gives an empty list. The percent
// arrives as text and is parsed back to a double.
Result<std::vector<AchievementEntry>> PgStore::achievements(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto r = conn->run("achievements", {{accountId}});
    if (!r) return Error{r.error()};
    std::vector<AchievementEntry> out;
    for (int i = 0; i < PQntuples(r->get()); ++i)
        out.push_back({pgValue(r->get(), i, 0), std::strtod(PQgetvalue(r->get(), i, 1), nullptr)});
    return out;
}

// Keeps each account's best score per board. An equal score does not touch updated_at, which
// matters because board_top breaks ties by that time: whoever reached the score first stays ahead.
// A lower score is ignored and still counts as success.
Status PgStore::submitScore(std::string_view board, std::string_view accountId, std::int64_t score,
                            std::int64_t at) {
    return writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto r = conn.run("submit_score", {{board}, {accountId}, {num(score)}, {num(at)}});
                !r)
                return Error{r.error()};
            return success();
        },
        std::string(accountId));
}

// Returns the best scores and, separately, the account's own entry, so a player far down the board
// still gets a rank. The own entry may also be among the top ones. A score whose account row is
// missing is listed with an empty name, because of the LEFT JOIN.
Result<Board> PgStore::leaderboard(std::string_view board, std::string_view accountId, int top) {
    auto conn = pool_.borrow();
    Board out;
    auto r = conn->run("board_top", {{board}, {num(static_cast<std::int64_t>(top))}});
    if (!r) return Error{r.error()};
    for (int i = 0; i < PQntuples(r->get()); ++i) out.top.push_back(boardEntry(r->get(), i));
    auto own = conn->run("board_own", {{board}, {accountId}});
    if (!own) return Error{own.error()};
    // board and account form the primary key of scores, so there is one row or none; without a
    // score, own stays unset.
    if (PQntuples(own->get()) == 1) out.own = boardEntry(own->get(), 0);
    return out;
}

}  // namespace caseroll::server

namespace caseroll::server {
namespace {

// Reads an order from a text result, where PostgreSQL writes a boolean as t or f. The queries
// lock_own_order, find_order and open_orders share this column order and must change together.
StoreOrderRow pgOrderRow(const PGresult* r, int row) {
    return StoreOrderRow{pgValue(r, row, 0),       pgValue(r, row, 1), pgValue(r, row, 2),
                         pgValue(r, row, 3),       pgValue(r, row, 4), pgTextInt(r, row, 5),
                         pgValue(r, row, 6) == "t"};
}

}  // namespace

// Has three outcomes: the account's own order, locked until the transaction ends; another
// account's order, read without a lock; or nothing for an unknown id. The caller has to compare
// the returned accountId with its own before granting anything. The lock makes a second save
// naming the same order wait, and it then sees whether the order was consumed.
Result<std::optional<StoreOrderRow>> PgSaveTx::lockOrder(std::string_view accountId,
                                                         std::string_view orderId) {
    auto own = conn.run("lock_own_order", {{orderId}, {accountId}});
    if (!own) return Error{own.error()};
    if (PQntuples(own->get()) == 1) return std::optional<StoreOrderRow>(pgOrderRow(own->get(), 0));
    // Not this account's: read only to tell an unknown order from another account's.
    auto any = conn.run("find_order", {{orderId}});
    if (!any) return Error{any.error()};
    if (PQntuples(any->get()) == 0) return std::optional<StoreOrderRow>();
    return std::optional<StoreOrderRow>(pgOrderRow(any->get(), 0));
}

// Passes on this transaction's connection, so the revision check and the record's write happen in
// the same transaction as the order locks.
Result<SaveOutcome> PgSaveTx::storeRecord(std::string_view accountId, const StoredRecord& record) {
    return PgStore::storeRecord(conn, accountId, record);
}

// Marks the order consumed and writes down what it granted. Both steps must stay in the
// transaction that stores the record, or an order could be used up without its goods being saved.
// The row must name the account that owns the order, as the UPDATE matches on both ids.
Status PgSaveTx::consumeOrder(const LedgerRow& row) {
    auto up = conn.run("consume_order", {{row.orderId}, {row.accountId}});
    if (!up) return Error{up.error()};
    // The UPDATE skips an order that is already consumed, missing or another account's, and then
    // affects 0 rows. Stopping with an error here keeps such an order from reaching the ledger.
    if (std::string_view(PQcmdTuples(up->get())) != "1")
        return Error{"order " + row.orderId + " was not open to consume"};
    const ProductGrant& g = row.grant;
    // The ledger keeps the grant itself beside the product id, so a later change to the product
    // does not alter what the entry says was given. The order id is its primary key, so an order
    // can be entered only once.
    if (auto r = conn.run("insert_ledger", {{row.orderId},
                                            {row.accountId},
                                            {row.productId},
                                            {num(row.revision)},
                                            {num(g.coins)},
                                            {g.item},
                                            {g.noAds ? "true" : "false"},
                                            {g.pass ? "true" : "false"}});
        !r)
        return Error{r.error()};
    return success();
}

// Returns the account's consumed orders in the order they were entered, by seq and not by time,
// since several entries can share one second.
Result<std::vector<LedgerRow>> PgStore::ledger(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto r = conn->run("ledger", {{accountId}});
    if (!r) return Error{r.error()};
    std::vector<LedgerRow> out;
    const PGresult* res = r->get();
    for (int i = 0; i < PQntuples(res); ++i)
        out.push_back({pgValue(res, i, 0), pgValue(res, i, 1), pgValue(res, i, 2),
                       pgTextInt(res, i, 3),
                       ProductGrant{pgTextInt(res, i, 4), pgValue(res, i, 5),
                                    pgValue(res, i, 6) == "t", pgValue(res, i, 7) == "t"}});
    return out;
}

// Records a new purchase. The insert has no conflict clause, so an order id that exists already
// comes back as an error. The consumed flag of the given row is not sent: an order starts out open
// by the column's default.
Status PgStore::addOrder(const StoreOrderRow& o) {
    return writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto r = conn.run("add_order", {{o.orderId},
                                                {o.accountId},
                                                {o.productId},
                                                {o.price},
                                                {o.currency},
                                                {num(o.purchasedAt)}});
                !r)
                return Error{r.error()};
            return success();
        },
        std::string(o.accountId));
}

// Finds an order by its id alone, whoever owns it and whether or not it is consumed, so a caller
// acting for one account must check accountId itself. It takes no lock, and the order may be
// consumed right after the read; saving relies on lockOrder instead.
Result<std::optional<StoreOrderRow>> PgStore::findOrder(std::string_view orderId) {
    auto conn = pool_.borrow();
    auto r = conn->run("find_order", {{orderId}});
    if (!r) return Error{r.error()};
    if (PQntuples(r->get()) == 0) return std::optional<StoreOrderRow>();
    return std::optional<StoreOrderRow>(pgOrderRow(r->get(), 0));
}

// Lists the account's open orders, oldest purchase first, with the order id settling equal times
// so that the sequence is stable. No open orders gives an empty list.
Result<std::vector<StoreOrderRow>> PgStore::unconsumedOrders(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto r = conn->run("open_orders", {{accountId}});
    if (!r) return Error{r.error()};
    std::vector<StoreOrderRow> out;
    for (int i = 0; i < PQntuples(r->get()); ++i) out.push_back(pgOrderRow(r->get(), i));
    return out;
}

}  // namespace caseroll::server
