/*
 * Keeps accounts, sessions, saved records, achievements and leaderboards in one SQLite file.
 * Writes go as jobs to a single WriteBatcher, which runs waiting jobs together in one transaction
 * and blocks each caller until its own is settled; reads borrow a connection from a pool and go
 * straight to the file. Jobs hand results back through captured locals, which they assign afresh
 * because a job can run twice. Most rules, such as newer revision wins or best score stays, live
 * in the SQL conflict clauses, so no separate read is needed before the write.
 */
#include "store/sqlite_store.hpp"

#include <algorithm>

#include "store/save_rule.hpp"
#include "store/sqlite_orders.hpp"

namespace caseroll::server {
namespace {

// Runs on every open, so each statement has to be harmless on a file that already has its tables.
// IF NOT EXISTS skips an existing table whole: a column added to a CREATE TABLE here reaches new
// files only, and older ones need a separate step, as addFairColumns does for history.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions(account_id, created_at);
CREATE TABLE IF NOT EXISTS records(
  id TEXT PRIMARY KEY, save_file BLOB NOT NULL, last_seen BLOB NOT NULL, coins INTEGER NOT NULL,
  donate INTEGER NOT NULL, donate_time BLOB NOT NULL, revision INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS achievements(
  account_id TEXT NOT NULL, achievement_id TEXT NOT NULL, percent REAL NOT NULL,
  updated_at INTEGER NOT NULL, PRIMARY KEY(account_id, achievement_id));
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, account_id TEXT NOT NULL, score INTEGER NOT NULL,
  updated_at INTEGER NOT NULL, PRIMARY KEY(board, account_id));
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC);
CREATE TABLE IF NOT EXISTS store_orders(
  order_id TEXT PRIMARY KEY, account_id TEXT NOT NULL, product_id TEXT NOT NULL,
  price TEXT NOT NULL, currency TEXT NOT NULL, purchased_at INTEGER NOT NULL,
  consumed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS store_orders_open ON store_orders(account_id, consumed, purchased_at);
CREATE TABLE IF NOT EXISTS store_ledger(
  order_id TEXT PRIMARY KEY, account_id TEXT NOT NULL, product_id TEXT NOT NULL,
  revision INTEGER NOT NULL, coins INTEGER NOT NULL, item TEXT NOT NULL, no_ads INTEGER NOT NULL,
  pass INTEGER NOT NULL, consumed_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS store_ledger_by_account ON store_ledger(account_id);
CREATE TABLE IF NOT EXISTS history(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL, entry_id TEXT NOT NULL,
  kind TEXT NOT NULL, at INTEGER NOT NULL, case_number INTEGER NOT NULL, sprite TEXT NOT NULL,
  name TEXT NOT NULL, rarity TEXT NOT NULL, stattrack INTEGER NOT NULL, paid INTEGER NOT NULL,
  value INTEGER NOT NULL, UNIQUE(account_id, entry_id));
-- The fair_ columns of history come from addFairColumns, for new and older files alike.
CREATE INDEX IF NOT EXISTS history_by_time ON history(account_id, at DESC, seq DESC);
CREATE INDEX IF NOT EXISTS history_by_value ON history(account_id, kind, value DESC, seq);
CREATE TABLE IF NOT EXISTS history_tallies(
  account_id TEXT NOT NULL, kind TEXT NOT NULL, case_number INTEGER NOT NULL, rarity TEXT NOT NULL,
  count INTEGER NOT NULL, paid INTEGER NOT NULL, value INTEGER NOT NULL,
  PRIMARY KEY(account_id, kind, case_number, rarity));
CREATE TABLE IF NOT EXISTS fair_seeds(
  account_id TEXT PRIMARY KEY, server_seed TEXT NOT NULL, client_seed TEXT NOT NULL,
  next_nonce INTEGER NOT NULL, first_nonce INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS fair_revealed(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL, server_seed TEXT NOT NULL,
  client_seed TEXT NOT NULL, first_nonce INTEGER NOT NULL, end_nonce INTEGER NOT NULL,
  revealed_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS fair_revealed_by_account ON fair_revealed(account_id, seq DESC);
CREATE INDEX IF NOT EXISTS fair_revealed_by_nonce ON fair_revealed(account_id, first_nonce);
)sql";

// Only a clash on credential_hash is ignored; a clash on id still fails the insert. strftime
// returns text, which the column's INTEGER affinity stores as a number.
constexpr const char* kInsertAccount =
    "INSERT INTO accounts(id, credential_hash, name, created_at) VALUES(?, ?, ?, strftime('%s'))"
    " ON CONFLICT(credential_hash) DO NOTHING";
constexpr const char* kAccountByCredential =
    "SELECT id, name FROM accounts WHERE credential_hash = ?";
constexpr const char* kInsertSession =
    "INSERT INTO sessions(token_hash, account_id, created_at) VALUES(?, ?, ?)";
// The cut-off is strict here and inclusive in kSessionAccount: a session created exactly at the
// limit is kept by one and accepted by the other.
constexpr const char* kPruneSessions =
    "DELETE FROM sessions WHERE account_id = ? AND created_at < ?";
// Deletes the account's sessions except the token ?2 and the ?3 newest of the rest. ?2 is left out
// of the ranking, so it survives even if its created_at is not the latest, and takes up none of
// the ?3 places. The numbered parameters are used several times but bound once each; rowid settles
// equal times in favour of the later insert.
constexpr const char* kKeepNewestSessions =
    "DELETE FROM sessions WHERE account_id = ?1 AND token_hash <> ?2 AND token_hash NOT IN"
    " (SELECT token_hash FROM sessions WHERE account_id = ?1 AND token_hash <> ?2"
    " ORDER BY created_at DESC, rowid DESC LIMIT ?3)";
constexpr const char* kSessionAccount =
    "SELECT account_id FROM sessions WHERE token_hash = ? AND created_at >= ?";
// A fresh record starts at revision 0 with empty blobs, so the first save over it needs a revision
// of at least 1. An existing record is left untouched.
constexpr const char* kCreateRecord =
    "INSERT INTO records(id, save_file, last_seen, coins, donate, donate_time, revision)"
    " VALUES(?, X'', X'', 0, 0, X'', 0) ON CONFLICT(id) DO NOTHING";
constexpr const char* kFetchRecord =
    "SELECT save_file, last_seen, coins, donate, donate_time, revision FROM records WHERE id = ?";
// Inserts when the id has no record, whatever the revision; otherwise overwrites only for a
// strictly higher revision. A resend of the stored revision therefore changes nothing, which
// storeRecord detects by the row count.
constexpr const char* kSaveRecord =
    "INSERT INTO records(id, save_file, last_seen, coins, donate, donate_time, revision)"
    " VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET save_file = excluded.save_file,"
    " last_seen = excluded.last_seen, coins = excluded.coins, donate = excluded.donate,"
    " donate_time = excluded.donate_time, revision = excluded.revision"
    " WHERE excluded.revision > records.revision";
constexpr const char* kRecordRevision = "SELECT revision FROM records WHERE id = ?";
// Progress only rises: an equal or lower percent leaves the row alone, including updated_at, which
// so marks when the best value was first reported.
constexpr const char* kReportAchievement =
    "INSERT INTO achievements(account_id, achievement_id, percent, updated_at) VALUES(?, ?, ?, ?)"
    " ON CONFLICT(account_id, achievement_id) DO UPDATE SET percent = excluded.percent,"
    " updated_at = excluded.updated_at WHERE excluded.percent > achievements.percent";
constexpr const char* kAchievements =
    "SELECT achievement_id, percent FROM achievements WHERE account_id = ? ORDER BY achievement_id";
// Keeps the best score per board and account. updated_at moves only with a better score, and
// kBoardTop relies on that to list whoever reached a tied score first ahead of the others.
constexpr const char* kSubmitScore =
    "INSERT INTO scores(board, account_id, score, updated_at) VALUES(?, ?, ?, ?)"
    " ON CONFLICT(board, account_id) DO UPDATE SET score = excluded.score,"
    " updated_at = excluded.updated_at WHERE excluded.score > scores.score";
// Rank is one more than the number of strictly higher scores, so ties share a place: 90, 80, 80,
// 70 rank 1, 2, 2, 4. The left join keeps a score whose account row is missing and gives it an
// empty name.
constexpr const char* kBoardTop =
    "SELECT s.account_id, COALESCE(a.name, ''), s.score,"
    " (SELECT COUNT(*) FROM scores h WHERE h.board = s.board AND h.score > s.score) + 1"
    " FROM scores s LEFT JOIN accounts a ON a.id = s.account_id WHERE s.board = ?"
    " ORDER BY s.score DESC, s.updated_at, s.account_id LIMIT ?";
constexpr const char* kBoardOwn =
    "SELECT s.account_id, COALESCE(a.name, ''), s.score,"
    " (SELECT COUNT(*) FROM scores h WHERE h.board = s.board AND h.score > s.score) + 1"
    " FROM scores s LEFT JOIN accounts a ON a.id = s.account_id"
    " WHERE s.board = ? AND s.account_id = ?";

// Reads by position, so kBoardTop and kBoardOwn must keep the same four columns in the same order.
// The rank is selected last but comes first in BoardEntry.
BoardEntry boardEntry(SqliteStmt& s) {
    return BoardEntry{s.columnInt(3), s.columnText(0), s.columnText(1), s.columnInt(2)};
}

}  // namespace

// The order matters: the schema and the fair columns are in place before the pool's connections
// open, so no reader meets a file without its tables. Any failure returns early and the half-built
// store is destroyed with its unique_ptr.
Result<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::string& path,
                                                       std::size_t connections) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    auto writer = SqliteConn::open(path);
    if (!writer) return Error{writer.error()};
    if (auto st = writer.value()->exec(kSchema); !st) return Error{st.error()};
    if (auto st = addFairColumns(*writer.value()); !st) return Error{st.error()};
    // From here the write connection belongs to the batcher's thread, so set-up that uses it
    // directly has to come before this line.
    store->writer_ = std::make_unique<WriteBatcher<SqliteConn>>(std::move(writer.value()));
    // At least one read connection is opened, even when connections is 0.
    for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i) {
        auto conn = SqliteConn::open(path);
        if (!conn) return Error{conn.error()};
        store->pool_.add(std::move(conn.value()));
    }
    return store;
}

// Finds or creates the account in one job. fresh is used only if the credential is new; when two
// first logins with the same credential race, the second insert does nothing and both callers get
// the first one's id and name.
Result<Account> SqliteStore::accountForCredential(std::string_view credentialHash,
                                                  const Account& fresh) {
    Account found;
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        auto ins = conn.prepare(kInsertAccount);
        if (!ins) return conn.error("prepare");
        ins->text(fresh.id).text(credentialHash).text(fresh.name);
        if (ins->step() != SQLITE_DONE) return conn.error("insert account");
        // The insert steps to SQLITE_DONE whether or not it added a row, so the account is read
        // back instead of assuming fresh was stored.
        auto sel = conn.prepare(kAccountByCredential);
        if (!sel) return conn.error("prepare");
        sel->text(credentialHash);
        if (sel->step() != SQLITE_ROW) return conn.error("find account");
        found = Account{sel->columnText(0), sel->columnText(1)};
        return success();
    });
    if (!st) return Error{st.error()};
    return found;
}

// Drops the account's expired sessions, adds the new one, then trims the rest to the limit. All
// three share a transaction, so a failed insert does not cost the account its old sessions.
Status SqliteStore::addSession(std::string_view tokenHash, std::string_view accountId,
                               std::int64_t createdAt, std::int64_t pruneBefore,
                               std::size_t keepNewest) {
    return writer_->run([&](SqliteConn& conn) -> Status {
        auto prune = conn.prepare(kPruneSessions);
        if (!prune) return conn.error("prepare");
        prune->text(accountId).integer(pruneBefore);
        if (prune->step() != SQLITE_DONE) return conn.error("prune sessions");
        auto ins = conn.prepare(kInsertSession);
        if (!ins) return conn.error("prepare");
        ins->text(tokenHash).text(accountId).integer(createdAt);
        if (ins->step() != SQLITE_DONE) return conn.error("insert session");
        // With keepNewest 3 the limit bound below is 2: of four older sessions the two newest stay
        // beside the new one. A keepNewest of 0 is raised to 1 before the subtraction, which keeps
        // the unsigned value from wrapping and leaves just the new session.
        auto keep = conn.prepare(kKeepNewestSessions);
        if (!keep) return conn.error("prepare");
        // The new session counts as one of those kept.
        keep->text(accountId).text(tokenHash).integer(
            static_cast<std::int64_t>(std::max<std::size_t>(keepNewest, 1) - 1));
        if (keep->step() != SQLITE_DONE) return conn.error("end old sessions");
        return success();
    });
}

// An unknown token and one created before notBefore give the same empty optional. Expired rows are
// not deleted here; that waits for the account's next addSession.
Result<std::optional<std::string>> SqliteStore::sessionAccount(std::string_view tokenHash,
                                                               std::int64_t notBefore) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kSessionAccount);
    if (!sel) return conn->error("prepare");
    sel->text(tokenHash).integer(notBefore);
    const int rc = sel->step();
    if (rc == SQLITE_DONE) return std::optional<std::string>();
    if (rc != SQLITE_ROW) return conn->error("find session");
    return std::optional<std::string>(sel->columnText(0));
}

Result<bool> SqliteStore::createRecord(std::string_view id) {
    bool created = false;
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        auto ins = conn.prepare(kCreateRecord);
        if (!ins) return conn.error("prepare");
        ins->text(id);
        if (ins->step() != SQLITE_DONE) return conn.error("create record");
        // Tells a new row from a conflict that did nothing, as both step to SQLITE_DONE. It is
        // assigned on every run, so a rerun replaces the earlier answer.
        created = conn.changes() == 1;
        return success();
    });
    if (!st) return Error{st.error()};
    return created;
}

// An empty optional means no record at all, unlike a record just made by createRecord, which comes
// back with empty blobs and revision 0. The last field of StoredRecord has no column in the query
// and is left empty.
Result<std::optional<StoredRecord>> SqliteStore::fetchRecord(std::string_view id) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kFetchRecord);
    if (!sel) return conn->error("prepare");
    sel->text(id);
    const int rc = sel->step();
    if (rc == SQLITE_DONE) return std::optional<StoredRecord>();
    if (rc != SQLITE_ROW) return conn->error("fetch record");
    return std::optional<StoredRecord>(StoredRecord{sel->columnBlob(0),
                                                    sel->columnBlob(1),
                                                    sel->columnInt(2),
                                                    sel->columnInt(3),
                                                    sel->columnBlob(4),
                                                    sel->columnInt(5),
                                                    {}});
}

Result<SaveOutcome> SqliteStore::saveRecord(std::string_view id, const StoredRecord& r,
                                            const std::vector<StoreProduct>& products) {
    SaveOutcome outcome;
    // The record and the consumption of the orders it grants commit together or not at all.
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        // Gives the save rule access to this job's connection, so its statements all fall inside
        // the batch's transaction. An error it returns fails the job, which makes the batcher roll
        // back everything the rule wrote.
        SqliteSaveTx tx{conn};
        auto applied = applySaveRule(tx, id, r, products);
        if (!applied) return Error{applied.error()};
        outcome = std::move(applied.value());
        return success();
    });
    if (!st) return Error{st.error()};
    return outcome;
}

// Writes the record if its revision is newer and otherwise reports the stored one. With revision 7
// stored, a save of 8 returns true and 8, while a save of 7 or 5 returns false and 7. A stale save
// is a normal outcome, not an error, so it does not roll the transaction back.
Result<SaveOutcome> SqliteStore::storeRecord(SqliteConn& conn, std::string_view id,
                                             const StoredRecord& r) {
    {
        // The block finishes the upsert statement before the revision is queried on the same
        // connection.
        auto up = conn.prepare(kSaveRecord);
        if (!up) return conn.error("prepare");
        up->text(id).blob(r.saveFile).blob(r.lastSeen).integer(r.coins).integer(r.donate);
        up->blob(r.donateTime).integer(r.revision);
        if (up->step() != SQLITE_DONE) return conn.error("save record");
        if (conn.changes() == 1) return SaveOutcome{true, r.revision, {}};
    }
    auto sel = conn.prepare(kRecordRevision);
    if (!sel) return conn.error("prepare");
    sel->text(id);
    // The upsert changes nothing only when a record with this id exists, so finding no row here is
    // an error.
    if (sel->step() != SQLITE_ROW) return conn.error("read revision");
    return SaveOutcome{false, sel->columnInt(0), {}};
}

// Succeeds even when the percent is not an improvement; the caller is not told whether the row
// changed.
Status SqliteStore::reportAchievement(std::string_view accountId, std::string_view achievementId,
                                      double percent, std::int64_t at) {
    return writer_->run([&](SqliteConn& conn) -> Status {
        auto up = conn.prepare(kReportAchievement);
        if (!up) return conn.error("prepare");
        up->text(accountId).text(achievementId).real(percent).integer(at);
        if (up->step() != SQLITE_DONE) return conn.error("report achievement");
        return success();
    });
}

Result<std::vector<AchievementEntry>> SqliteStore::achievements(std::string_view accountId) {
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kAchievements);
    if (!sel) return conn->error("prepare");
    sel->text(accountId);
    std::vector<AchievementEntry> out;
    int rc;
    while ((rc = sel->step()) == SQLITE_ROW)
        out.push_back({sel->columnText(0), sel->columnReal(1)});
    if (rc != SQLITE_DONE) return conn->error("list achievements");
    return out;
}

Status SqliteStore::submitScore(std::string_view board, std::string_view accountId,
                                std::int64_t score, std::int64_t at) {
    return writer_->run([&](SqliteConn& conn) -> Status {
        auto up = conn.prepare(kSubmitScore);
        if (!up) return conn.error("prepare");
        up->text(board).text(accountId).integer(score).integer(at);
        if (up->step() != SQLITE_DONE) return conn.error("submit score");
        return success();
    });
}

// Reads the top places and the account's own place separately, so a player below the cut still
// gets a rank. The account may then appear both in top and in own.
Result<Board> SqliteStore::leaderboard(std::string_view board, std::string_view accountId,
                                       int top) {
    auto conn = pool_.borrow();
    Board out;
    {
        auto sel = conn->prepare(kBoardTop);
        if (!sel) return conn->error("prepare");
        sel->text(board).integer(top);
        int rc;
        while ((rc = sel->step()) == SQLITE_ROW) out.top.push_back(boardEntry(*sel));
        if (rc != SQLITE_DONE) return conn->error("read leaderboard");
    }
    // An account without a score on this board steps straight to SQLITE_DONE: own stays unset and
    // the board is still returned.
    auto own = conn->prepare(kBoardOwn);
    if (!own) return conn->error("prepare");
    own->text(board).text(accountId);
    const int rc = own->step();
    if (rc == SQLITE_ROW)
        out.own = boardEntry(*own);
    else if (rc != SQLITE_DONE)
        return conn->error("read own place");
    return out;
}

}  // namespace caseroll::server
