#include "store/open_store.hpp"

#include <thread>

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
    const std::size_t threads =
        s.threads ? s.threads : std::max(1u, std::thread::hardware_concurrency());
    auto lite = SqliteStore::open(s.db, threads);
    if (!lite) return Error{lite.error()};
    return std::unique_ptr<RecordStore>(std::move(lite.value()));
}

}  // namespace caseroll::server
