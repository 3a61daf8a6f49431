#include "store/open_store.hpp"

#include <algorithm>

#include "store/pg_store.hpp"
#include "store/sqlite_store.hpp"

namespace caseroll::server {

bool isPostgresUrl(std::string_view db) {
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

Result<std::unique_ptr<RecordStore>> openStore(const Settings& s) {
    if (isPostgresUrl(s.db)) {
        auto pg = PgStore::open(s.db, s.pgPool);
        if (!pg) return Error{pg.error()};
        return std::unique_ptr<RecordStore>(std::move(pg.value()));
    }
    // A reading connection for each storage thread up to 64: more cost file handles and
    // memory, and reads beyond that many at once are rare.
    auto lite = SqliteStore::open(s.db, std::clamp(s.storageThreads, 1u, 64u));
    if (!lite) return Error{lite.error()};
    return std::unique_ptr<RecordStore>(std::move(lite.value()));
}

}  // namespace caseroll::server
