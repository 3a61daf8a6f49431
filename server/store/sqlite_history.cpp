// The players' history of actions and its tallies in SQLite.
#include "store/sqlite_store.hpp"

namespace caseroll::server {
namespace {

// The fifteen values are bound by position, so the columns here and the calls in addHistory must
// change together. A repeated id inserts nothing and leaves changes() at 0.
constexpr const char* kInsertHistory =
    "INSERT INTO history(account_id, entry_id, kind, at, case_number, sprite, name, rarity,"
    " stattrack, paid, value, fair_nonce, fair_client_seed, fair_seed_hash, fair_column)"
    " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT(account_id, entry_id) DO NOTHING";
// The first entry of a group creates the row with a count of 1 and later ones add to it. A row
// with count 2, paid 200 and value 50 that meets an entry with paid 100 and value 30 becomes 3,
// 300 and 80.
constexpr const char* kTallyHistory =
    "INSERT INTO history_tallies(account_id, kind, case_number, rarity, count, paid, value)"
    " VALUES(?, ?, ?, ?, 1, ?, ?) ON CONFLICT(account_id, kind, case_number, rarity) DO UPDATE SET"
    " count = count + 1, paid = paid + excluded.paid, value = value + excluded.value";
// Revealed ranges never overlap, so each entry of the page meets at most one.
constexpr const char* kHistoryPage =
    "SELECT h.entry_id, h.kind, h.at, h.case_number, h.sprite, h.name, h.rarity, h.stattrack,"
    " h.paid, h.value, h.fair_nonce, h.fair_client_seed, h.fair_seed_hash, h.fair_column,"
    " r.server_seed, r.client_seed"
    " FROM (SELECT * FROM history WHERE account_id = ?1 ORDER BY at DESC, seq DESC"
    " LIMIT ?2 OFFSET ?3) h"
    " LEFT JOIN fair_revealed r ON r.account_id = ?1 AND h.fair_nonce >= r.first_nonce"
    " AND h.fair_nonce < r.end_nonce ORDER BY h.at DESC, h.seq DESC";
// Adds up the tallies instead of counting history rows; the two agree because each stored entry
// adds one in its own transaction. Without tallies SUM gives NULL, which COALESCE turns into 0, so
// there is a row to read in either case.
constexpr const char* kHistoryCount =
    "SELECT COALESCE(SUM(count), 0) FROM history_tallies WHERE account_id = ?";
// Groups the history itself, because history_tallies only holds summed values. Two entries of one
// case and rarity worth 10 and 30 are a single row of value 40 there, but two rows with a count of
// 1 here.
constexpr const char* kHistoryTallies =
    "SELECT kind, case_number, rarity, value, COUNT(*), SUM(paid) FROM history"
    " WHERE account_id = ? GROUP BY kind, case_number, rarity, value"
    " ORDER BY kind, case_number, rarity, value";
// On equal values the lower seq wins: of 50 at seq 4, 90 at seq 7 and 90 at seq 9, the entry at
// seq 7 is chosen. The columns are in the same order as the first fourteen of kHistoryPage, so
// historyEntry can read both.
constexpr const char* kHistoryBest =
    "SELECT entry_id, kind, at, case_number, sprite, name, rarity, stattrack, paid, value,"
    " fair_nonce, fair_client_seed, fair_seed_hash, fair_column"
    " FROM history WHERE account_id = ? AND kind = 'open' ORDER BY value DESC, seq LIMIT 1";
constexpr const char* kHistoryColumns = "PRAGMA table_info(history)";

// The entry in the statement's first fourteen columns.
HistoryEntry historyEntry(SqliteStmt& s) {
    HistoryEntry e{s.columnText(0), s.columnText(1), s.columnInt(2),  s.columnInt(3),
                   s.columnText(4), s.columnText(5), s.columnText(6), s.columnInt(7) != 0,
                   s.columnInt(8),  s.columnInt(9),  std::nullopt};
    // Column 12 is the seed hash, and its being NULL is what marks an entry as unseeded. The
    // revealed seeds start empty, and history() fills them in where it finds a range.
    if (!s.columnNull(12))
        e.fair = HistoryFair{
            s.columnInt(10), s.columnText(11), s.columnText(12), s.columnText(13), {}, {}};
    return e;
}

}  // namespace

Result<std::int64_t> SqliteStore::addHistory(std::string_view accountId,
                                             const std::vector<HistoryEntry>& entries) {
    std::int64_t added = 0;
    // The writer's transaction holds the entries and their tallies together.
    auto st = writer_->run([&](SqliteConn& conn) -> Status {
        // Starts from zero inside the body, so running it again would not add to an earlier count.
        added = 0;
        for (const HistoryEntry& e : entries) {
            // Leaving the loop body resets the statement, so each entry binds from the first
            // parameter again without recompiling.
            auto ins = conn.prepare(kInsertHistory);
            if (!ins) return conn.error("prepare");
            ins->text(accountId).text(e.id).text(e.kind).integer(e.at).integer(e.caseNumber);
            ins->text(e.sprite).text(e.name).text(e.rarity).integer(e.stattrack ? 1 : 0);
            ins->integer(e.paid).integer(e.value);
            if (e.fair) {
                ins->integer(e.fair->nonce).text(e.fair->clientSeed).text(e.fair->seedHash);
                // An empty column is stored as NULL, and columnText turns it back into an empty
                // string when read.
                if (e.fair->column.empty())
                    ins->null();
                else
                    ins->text(e.fair->column);
            } else {
                // All four are bound so that the parameters stay complete; the NULL seed hash
                // tells historyEntry there is no draw.
                ins->null().null().null().null();
            }
            if (ins->step() != SQLITE_DONE) return conn.error("add history");
            // Has to be read before the tally runs, since that statement sets changes() anew.
            // Skipping duplicates keeps them out of the tallies too: ids a, b, a for an account
            // that holds neither add 2 entries and tally 2.
            if (conn.changes() != 1) continue;
            ++added;
            // Every kind is tallied: the statistics read the openings, the page count them all.
            auto tally = conn.prepare(kTallyHistory);
            if (!tally) return conn.error("prepare");
            tally->text(accountId)
                .text(e.kind)
                .integer(e.caseNumber)
                .text(e.rarity)
                .integer(e.paid);
            tally->integer(e.value);
            if (tally->step() != SQLITE_DONE) return conn.error("tally history");
        }
        return success();
    });
    if (!st) return Error{st.error()};
    return added;
}

Result<HistoryPage> SqliteStore::history(std::string_view accountId, std::int64_t offset,
                                         std::int64_t limit) {
    auto conn = pool_.borrow();
    HistoryPage page;
    {
        // The subquery cuts the page before the join, so limit and offset count entries and not
        // joined rows. The block resets the statement before the count runs on the same
        // connection.
        auto sel = conn->prepare(kHistoryPage);
        if (!sel) return conn->error("prepare");
        // The limit is ?2 and the offset ?3, the reverse of this method's parameters.
        sel->text(accountId).integer(limit).integer(offset);
        int rc;
        while ((rc = sel->step()) == SQLITE_ROW) {
            HistoryEntry e = historyEntry(*sel);
            // Should ranges ever overlap, an entry still comes once.
            if (!page.entries.empty() && page.entries.back().id == e.id) continue;
            // The left join leaves column 14 NULL when no revealed range holds the nonce, so an
            // entry under the current seed keeps both revealed seeds empty.
            if (e.fair && !sel->columnNull(14)) {
                e.fair->revealedServerSeed = sel->columnText(14);
                e.fair->revealedClientSeed = sel->columnText(15);
            }
            page.entries.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE) return conn->error("read history");
    }
    auto count = conn->prepare(kHistoryCount);
    if (!count) return conn->error("prepare");
    count->text(accountId);
    if (count->step() != SQLITE_ROW) return conn->error("count history");
    // Counts the account's whole history, whatever the offset, so a page past the end has no
    // entries but still a total.
    page.total = count->columnInt(0);
    return page;
}

Result<HistoryTallies> SqliteStore::historyTallies(std::string_view accountId) {
    auto conn = pool_.borrow();
    HistoryTallies out;
    {
        auto sel = conn->prepare(kHistoryTallies);
        if (!sel) return conn->error("prepare");
        sel->text(accountId);
        int rc;
        while ((rc = sel->step()) == SQLITE_ROW)
            out.tallies.push_back({sel->columnText(0), sel->columnInt(1), sel->columnText(2),
                                   sel->columnInt(3), sel->columnInt(4), sel->columnInt(5)});
        if (rc != SQLITE_DONE) return conn->error("read tallies");
    }
    auto best = conn->prepare(kHistoryBest);
    if (!best) return conn->error("prepare");
    best->text(accountId);
    const int rc = best->step();
    // SQLITE_DONE means the account has no openings: `best` stays empty and the call still
    // succeeds.
    if (rc == SQLITE_ROW)
        out.best = historyEntry(*best);
    else if (rc != SQLITE_DONE)
        return conn->error("read best drop");
    return out;
}

// Files made before seeded draws were recorded lack the fair_ columns; their entries keep
// them empty. The write lock keeps two processes opening one file from adding them twice.
Status SqliteStore::addFairColumns(SqliteConn& conn) {
    // Begins before the columns are read, so a second process waits here and then finds them
    // present. This has to come before addHistory or history use the file, since their statements
    // name these columns.
    if (auto st = conn.begin(); !st) return st;
    // A lambda, so that every early return inside it reaches the one rollback below.
    auto body = [&]() -> Status {
        struct Column {
            const char* name;
            const char* add;
            bool there = false;
        };
        Column columns[] = {
            {"fair_nonce", "ALTER TABLE history ADD COLUMN fair_nonce INTEGER"},
            {"fair_client_seed", "ALTER TABLE history ADD COLUMN fair_client_seed TEXT"},
            {"fair_seed_hash", "ALTER TABLE history ADD COLUMN fair_seed_hash TEXT"},
            {"fair_column", "ALTER TABLE history ADD COLUMN fair_column TEXT"}};
        {
            // Column 1 of table_info is the column's name. The block ends this read before the
            // table is altered.
            auto info = conn.prepare(kHistoryColumns);
            if (!info) return conn.error("prepare");
            int rc;
            while ((rc = info->step()) == SQLITE_ROW)
                for (Column& c : columns)
                    if (info->columnText(1) == c.name) c.there = true;
            if (rc != SQLITE_DONE) return conn.error("read the history columns");
        }
        // Each column is checked on its own, so a file that has some of them gets just the rest,
        // and one that has all four commits an empty transaction.
        for (const Column& c : columns)
            if (!c.there)
                if (auto st = conn.exec(c.add); !st) return st;
        return success();
    };
    if (auto st = body(); !st) {
        // ALTER TABLE is transactional in SQLite, so this also takes back columns already added.
        // The error was copied into st beforehand, so the rollback can't replace its message.
        conn.rollback();
        return st;
    }
    return conn.commit();
}

}  // namespace caseroll::server
