// The seeds of verifiable rolls in SQLite.
#include "store/sqlite_store.hpp"

namespace caseroll::server {
namespace {

// An existing row wins: the new seeds are then ignored and the nonces are not set back to 0.
constexpr const char* kFairCreate =
    "INSERT INTO fair_seeds(account_id, server_seed, client_seed, next_nonce, first_nonce)"
    " VALUES(?, ?, ?, 0, 0) ON CONFLICT(account_id) DO NOTHING";
constexpr const char* kFairCurrent =
    "SELECT server_seed, client_seed, next_nonce, first_nonce FROM fair_seeds"
    " WHERE account_id = ?";
// RETURNING sees the row after the update, so the count is subtracted again to give the first
// nonce taken. With next_nonce 10 and a count of 3, the row moves to 13 and the answer is 10,
// which stands for nonces 10, 11 and 12.
constexpr const char* kFairTake =
    "UPDATE fair_seeds SET next_nonce = next_nonce + ?2 WHERE account_id = ?1"
    " RETURNING server_seed, client_seed, next_nonce - ?2, first_nonce";
constexpr const char* kFairReveal =
    "INSERT INTO fair_revealed(account_id, server_seed, client_seed, first_nonce, end_nonce,"
    " revealed_at) VALUES(?, ?, ?, ?, ?, ?)";
// Leaves next_nonce alone and starts the new seed's range there, so numbering runs on across seeds
// and no nonce belongs to two of them.
constexpr const char* kFairCommit =
    "UPDATE fair_seeds SET server_seed = ?2, client_seed = ?3, first_nonce = next_nonce"
    " WHERE account_id = ?1";
constexpr const char* kFairRevealed =
    "SELECT server_seed, client_seed, first_nonce, end_nonce, revealed_at FROM fair_revealed"
    " WHERE account_id = ? ORDER BY seq DESC LIMIT ?";

// Succeeds whether or not the row was there already. Callers run it in the same transaction as the
// statement that follows, which can therefore count on finding a row.
Status ensureSeeds(SqliteConn& conn, std::string_view accountId, const FairSeeds& fresh) {
    auto ins = conn.prepare(kFairCreate);
    if (!ins) return conn.error("prepare");
    ins->text(accountId).text(fresh.serverSeed).text(fresh.clientSeed);
    if (ins->step() != SQLITE_DONE) return conn.error("create seeds");
    return success();
}

// The seeds row as the statement's four columns give it.
Result<FairSeeds> readSeeds(SqliteConn& conn, SqliteStmt& s, const char* what) {
    // No row is an error here as well, not an empty answer.
    if (s.step() != SQLITE_ROW) return conn.error(what);
    return FairSeeds{s.columnText(0), s.columnText(1), s.columnInt(2), s.columnInt(3)};
}

}  // namespace

// Goes through the writer although it mostly reads, because the account's first call inserts the
// row.
Result<FairSeeds> SqliteStore::fairSeeds(std::string_view accountId, const FairSeeds& fresh) {
    FairSeeds out;
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
        auto sel = conn.prepare(kFairCurrent);
        if (!sel) return conn.error("prepare");
        sel->text(accountId);
        auto seeds = readSeeds(conn, *sel, "read seeds");
        if (!seeds) return Error{seeds.error()};
        out = std::move(seeds.value());
        return success();
    });
    if (!st) return Error{st.error()};
    return out;
}

// Adding to the counter and reading it are one UPDATE, so two callers can't be given the same
// nonces.
Result<FairSeeds> SqliteStore::takeNonces(std::string_view accountId, std::int64_t count,
                                          const FairSeeds& fresh) {
    FairSeeds out;
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
        auto take = conn.prepare(kFairTake);
        if (!take) return conn.error("prepare");
        // The numbered parameters fix this order: ?1 is the account and ?2 the count, although ?2
        // comes first in the SQL text.
        take->text(accountId).integer(count);
        auto seeds = readSeeds(conn, *take, "take nonces");
        if (!seeds) return Error{seeds.error()};
        // RETURNING rows are only final once the statement has run to its end.
        if (take->step() != SQLITE_DONE) return conn.error("take nonces");
        // Set only after the statement has finished, so a failed step leaves no nonces in the
        // result.
        out = std::move(seeds.value());
        return success();
    });
    if (!st) return Error{st.error()};
    return out;
}

Result<RevealedSeed> SqliteStore::rotateSeeds(std::string_view accountId,
                                              std::string_view serverSeed,
                                              std::string_view clientSeed, std::int64_t at,
                                              const FairSeeds& fresh) {
    RevealedSeed out;
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
        // Declared outside the block below because its client seed may be bound to the last
        // statement, which doesn't copy it.
        FairSeeds old;
        {
            // The block resets this select, which stops on its row, before the same row is
            // updated.
            auto sel = conn.prepare(kFairCurrent);
            if (!sel) return conn.error("prepare");
            sel->text(accountId);
            auto seeds = readSeeds(conn, *sel, "read seeds");
            if (!seeds) return Error{seeds.error()};
            old = std::move(seeds.value());
        }
        // The range is half open. With firstNonce 0 and nextNonce 13 the old seed covers 0 to 12,
        // and the new one starts at 13. Rotating again before a nonce is taken reveals the empty
        // range 13 to 13, which matches no history entry.
        out = RevealedSeed{old.serverSeed, old.clientSeed, old.firstNonce, old.nextNonce, at};
        // The old seed is copied to fair_revealed before the update overwrites it. Both happen in
        // one transaction, so a seed is never replaced without being revealed.
        auto reveal = conn.prepare(kFairReveal);
        if (!reveal) return conn.error("prepare");
        reveal->text(accountId).text(out.serverSeed).text(out.clientSeed);
        reveal->integer(out.firstNonce).integer(out.endNonce).integer(at);
        if (reveal->step() != SQLITE_DONE) return conn.error("reveal seed");
        auto commit = conn.prepare(kFairCommit);
        if (!commit) return conn.error("prepare");
        // An empty client seed keeps the current one, while the server seed is replaced in either
        // case.
        commit->text(accountId)
            .text(serverSeed)
            .text(clientSeed.empty() ? std::string_view(old.clientSeed) : clientSeed);
        if (commit->step() != SQLITE_DONE) return conn.error("commit seed");
        return success();
    });
    if (!st) return Error{st.error()};
    return out;
}

Result<std::vector<RevealedSeed>> SqliteStore::revealedSeeds(std::string_view accountId,
                                                             std::int64_t limit) {
    // Only reads, so a pooled connection will do. It is declared before the statement, which is
    // therefore reset before the connection goes back to the pool.
    auto conn = pool_.borrow();
    auto sel = conn->prepare(kFairRevealed);
    if (!sel) return conn->error("prepare");
    sel->text(accountId).integer(limit);
    std::vector<RevealedSeed> out;
    int rc;
    while ((rc = sel->step()) == SQLITE_ROW)
        out.push_back({sel->columnText(0), sel->columnText(1), sel->columnInt(2), sel->columnInt(3),
                       sel->columnInt(4)});
    // The loop also ends on an error; the rows read so far are then dropped rather than returned
    // as a short list.
    if (rc != SQLITE_DONE) return conn->error("read revealed seeds");
    return out;
}

}  // namespace caseroll::server
