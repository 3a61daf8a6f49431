// The players' history of actions and its tallies in PostgreSQL.
#include "store/pg_store.hpp"

namespace caseroll::server {
namespace {

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// The entry in the result's first fourteen columns.
HistoryEntry historyEntry(const PGresult* r, int row) {
    // history_page and history_best both select their first fourteen columns in this order; a new
    // column belongs after them or has to be added in both statements.
    HistoryEntry e{
        pgValue(r, row, 0),   pgValue(r, row, 1),   pgTextInt(r, row, 2), pgTextInt(r, row, 3),
        pgValue(r, row, 4),   pgValue(r, row, 5),   pgValue(r, row, 6),   pgValue(r, row, 7) == "t",
        pgTextInt(r, row, 8), pgTextInt(r, row, 9), std::nullopt};
    // The seed hash decides whether the entry has a fair part. The two empty fields at the end are
    // the revealed seeds, which only history() fills in.
    if (!pgNull(r, row, 12))
        e.fair = HistoryFair{pgTextInt(r, row, 10),
                             pgValue(r, row, 11),
                             pgValue(r, row, 12),
                             pgValue(r, row, 13),
                             {},
                             {}};
    return e;
}

}  // namespace

// Stores the entries in one transaction and returns how many were new. An entry id the account
// already has is skipped, so sending three entries of which one is known returns 2, and a repeated
// request adds nothing.
Result<std::int64_t> PgStore::addHistory(std::string_view accountId,
                                         const std::vector<HistoryEntry>& entries) {
    auto conn = pool_.borrow();
    if (auto st = conn->exec("BEGIN"); !st) return Error{st.error()};
    // The early returns of the loop all leave through this lambda, so one place below decides
    // between ROLLBACK and COMMIT.
    auto body = [&]() -> Result<std::int64_t> {
        std::int64_t added = 0;
        for (const HistoryEntry& e : entries) {
            const std::string at = num(e.at), caseNumber = num(e.caseNumber), paid = num(e.paid),
                              value = num(e.value), nonce = e.fair ? num(e.fair->nonce) : "";
            const PgParam none = kPgNull;
            auto r =
                conn->run("insert_history",
                          {{accountId},
                           {e.id},
                           {e.kind},
                           {at},
                           {caseNumber},
                           {e.sprite},
                           {e.name},
                           {e.rarity},
                           {e.stattrack ? "true" : "false"},
                           {paid},
                           {value},
                           e.fair ? PgParam{nonce} : none,
                           e.fair ? PgParam{e.fair->clientSeed} : none,
                           e.fair ? PgParam{e.fair->seedHash} : none,
                           e.fair && !e.fair->column.empty() ? PgParam{e.fair->column} : none});
            if (!r) return Error{r.error()};
            // A conflict on the entry id affects 0 rows. Skipping the tally then keeps the counts
            // equal to the stored entries, which history() relies on for its total.
            if (std::string_view(PQcmdTuples(r->get())) != "1") continue;
            ++added;
            // Every kind is tallied: the statistics read the openings, the page count them all.
            if (auto t =
                    conn->run("tally_history",
                              {{accountId}, {e.kind}, {caseNumber}, {e.rarity}, {paid}, {value}});
                !t)
                return Error{t.error()};
        }
        return added;
    };
    auto added = body();
    // After a failed statement PostgreSQL refuses further work until the transaction ends, so the
    // borrowed connection needs the ROLLBACK before anyone uses it again.
    if (!added) {
        (void)conn->exec("ROLLBACK");
        return added;
    }
    if (auto st = conn->exec("COMMIT"); !st) return Error{st.error()};
    return added;
}

Result<HistoryPage> PgStore::history(std::string_view accountId, std::int64_t offset,
                                     std::int64_t limit) {
    auto conn = pool_.borrow();
    HistoryPage page;
    auto r = conn->run("history_page", {{accountId}, {num(offset)}, {num(limit)}});
    if (!r) return Error{r.error()};
    for (int i = 0; i < PQntuples(r->get()); ++i) {
        // The rows are ordered by time and seq, so copies of one entry would be neighbours and
        // comparing with the last one kept is enough.
        HistoryEntry e = historyEntry(r->get(), i);
        // Should ranges ever overlap, an entry still comes once.
        if (!page.entries.empty() && page.entries.back().id == e.id) continue;
        // Column 14 is null when no revealed range holds the nonce, so seeds still in use stay
        // hidden. With 0 up to 5 revealed, nonce 4 gets its seeds and nonce 5 does not.
        if (e.fair && !pgNull(r->get(), i, 14)) {
            e.fair->revealedServerSeed = pgValue(r->get(), i, 14);
            e.fair->revealedClientSeed = pgValue(r->get(), i, 15);
        }
        page.entries.push_back(std::move(e));
    }
    // The total comes from the tallies, not from counting history rows, and ignores offset and
    // limit.
    auto count = conn->run("history_count", {{accountId}});
    if (!count) return Error{count.error()};
    page.total = pgTextInt(count->get(), 0, 0);
    return page;
}

// These groups are computed from the history rows and also split by value: two openings alike in
// case, rarity and value, paid 10 each, give one row with count 2 and paid 20.
Result<HistoryTallies> PgStore::historyTallies(std::string_view accountId) {
    auto conn = pool_.borrow();
    HistoryTallies out;
    auto r = conn->run("history_tallies", {{accountId}});
    if (!r) return Error{r.error()};
    for (int i = 0; i < PQntuples(r->get()); ++i)
        out.tallies.push_back({pgValue(r->get(), i, 0), pgTextInt(r->get(), i, 1),
                               pgValue(r->get(), i, 2), pgTextInt(r->get(), i, 3),
                               pgTextInt(r->get(), i, 4), pgTextInt(r->get(), i, 5)});
    auto best = conn->run("history_best", {{accountId}});
    if (!best) return Error{best.error()};
    // Only entries of kind open compete, and the earliest stored wins a tie. Without one, best
    // stays unset.
    if (PQntuples(best->get()) == 1) out.best = historyEntry(best->get(), 0);
    return out;
}

}  // namespace caseroll::server
