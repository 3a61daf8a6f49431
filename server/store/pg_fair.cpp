// The seeds of verifiable rolls in PostgreSQL. Taking nonces is one UPDATE ... RETURNING, so
// the row lock keeps instances that share the database from handing out a nonce twice.
#include "store/pg_store.hpp"

namespace caseroll::server {
namespace {

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Both fair_current and fair_take return server seed, client seed, a nonce and the first nonce in
// this order, so a change to either column list has to be matched here.
FairSeeds seedsRow(const PGresult* r) {
    return FairSeeds{pgValue(r, 0, 0), pgValue(r, 0, 1), pgTextInt(r, 0, 2), pgTextInt(r, 0, 3)};
}

// ON CONFLICT DO NOTHING makes this repeatable: the fresh seeds are stored, with both nonces at 0,
// when the account has no row yet, and are ignored otherwise.
Status ensureSeeds(PgConn& conn, std::string_view accountId, const FairSeeds& fresh) {
    auto r = conn.run("fair_create", {{accountId}, {fresh.serverSeed}, {fresh.clientSeed}});
    if (!r) return Error{r.error()};
    return success();
}

// The statement selects FOR UPDATE, so the row read here cannot change before the surrounding
// transaction ends.
Result<FairSeeds> currentSeeds(PgConn& conn, std::string_view accountId) {
    auto r = conn.run("fair_current", {{accountId}});
    if (!r) return Error{r.error()};
    if (PQntuples(r->get()) != 1) return Error{"PostgreSQL: the account's seeds are missing"};
    return seedsRow(r->get());
}

}  // namespace

Result<FairSeeds> PgStore::fairSeeds(std::string_view accountId, const FairSeeds& fresh) {
    FairSeeds out;
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
            auto seeds = currentSeeds(conn, accountId);
            if (!seeds) return Error{seeds.error()};
            out = std::move(seeds.value());
            return success();
        },
        std::string(accountId));
    if (!st) return Error{st.error()};
    return out;
}

Result<FairSeeds> PgStore::takeNonces(std::string_view accountId, std::int64_t count,
                                      const FairSeeds& fresh) {
    FairSeeds out;
    const std::string n = num(count);
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
            // The UPDATE moves next_nonce on by count and returns it less count, which is the
            // first nonce taken. With next_nonce at 10 and a count of 3, the row goes to 13 and
            // the caller gets 10, to use 10, 11 and 12.
            auto r = conn.run("fair_take", {{accountId}, {n}});
            if (!r) return Error{r.error()};
            if (PQntuples(r->get()) != 1)
                return Error{"PostgreSQL: the account's seeds are missing"};
            out = seedsRow(r->get());
            return success();
        },
        std::string(accountId));
    if (!st) return Error{st.error()};
    return out;
}

Result<RevealedSeed> PgStore::rotateSeeds(std::string_view accountId, std::string_view serverSeed,
                                          std::string_view clientSeed, std::int64_t at,
                                          const FairSeeds& fresh) {
    RevealedSeed out;
    auto st = writer_->run(
        [&](PgConn& conn) -> Status {
            if (auto st = ensureSeeds(conn, accountId, fresh); !st) return st;
            // The old seeds must be read before fair_commit overwrites them. The row lock also
            // holds off fair_take, so no nonce is handed out between reading the end of the range
            // and closing it.
            auto old = currentSeeds(conn, accountId);
            if (!old) return Error{old.error()};
            out =
                RevealedSeed{old->serverSeed, old->clientSeed, old->firstNonce, old->nextNonce, at};
            // The end is exclusive, as history_page expects. If no nonce was taken since the last
            // rotation, first equals end and the range matches no entry.
            const std::string first = num(out.firstNonce), end = num(out.endNonce), when = num(at);
            if (auto r = conn.run(
                    "fair_reveal",
                    {{accountId}, {out.serverSeed}, {out.clientSeed}, {first}, {end}, {when}});
                !r)
                return Error{r.error()};
            // An empty client seed keeps the current one, so only the server seed changes.
            const std::string_view client =
                clientSeed.empty() ? std::string_view(old->clientSeed) : clientSeed;
            // fair_commit sets first_nonce to next_nonce and leaves next_nonce alone, so numbering
            // runs on: after 0 up to 5 is revealed, the new seeds start at 5 and the ranges cannot
            // overlap.
            if (auto r = conn.run("fair_commit", {{accountId}, {serverSeed}, {client}}); !r)
                return Error{r.error()};
            return success();
        },
        std::string(accountId));
    if (!st) return Error{st.error()};
    return out;
}

Result<std::vector<RevealedSeed>> PgStore::revealedSeeds(std::string_view accountId,
                                                         std::int64_t limit) {
    auto conn = pool_.borrow();
    auto r = conn->run("fair_revealed", {{accountId}, {num(limit)}});
    if (!r) return Error{r.error()};
    std::vector<RevealedSeed> out;
    for (int i = 0; i < PQntuples(r->get()); ++i)
        out.push_back({pgValue(r->get(), i, 0), pgValue(r->get(), i, 1), pgTextInt(r->get(), i, 2),
                       pgTextInt(r->get(), i, 3), pgTextInt(r->get(), i, 4)});
    return out;
}

}  // namespace caseroll::server
