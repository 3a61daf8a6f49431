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
    // One reading connection for each storage thread, so no reader waits for another.
    auto lite = SqliteStore::open(s.db, std::max(1u, s.storageThreads));
    if (!lite) return Error{lite.error()};
    return std::unique_ptr<RecordStore>(std::move(lite.value()));
}

}  // namespace caseroll::server
