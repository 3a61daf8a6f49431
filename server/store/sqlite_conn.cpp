/*
 * Wraps SQLite connections and their prepared statements. SqliteConn compiles each statement once
 * and keeps it for the life of the connection; prepare lends it out as a SqliteStmt, which binds
 * values in order, steps, reads columns and resets the statement when destroyed. Two live
 * SqliteStmt objects for the same SQL on one connection would share a single statement, so the
 * first has to be gone before the next is prepared. Failures come back as Result or Status values,
 * apart from prepare, which returns null and leaves the message to error().
 */
#include "store/sqlite_conn.hpp"

namespace caseroll::server {

// The reset ends a read that stopped before its last row, and clearing the bindings drops pointers
// into the caller's strings, which were bound without a copy.
SqliteStmt::~SqliteStmt() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

SqliteStmt& SqliteStmt::text(std::string_view v) {
    const int rc =
        sqlite3_bind_text64(stmt_, next_++, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
    // The first bind error is kept and later ones don't replace it, so calls can be chained and
    // checked once, in step().
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

SqliteStmt& SqliteStmt::blob(std::string_view v) {
    // A null pointer would bind NULL rather than an empty blob.
    const int rc =
        sqlite3_bind_blob64(stmt_, next_++, v.empty() ? "" : v.data(), v.size(), SQLITE_STATIC);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

SqliteStmt& SqliteStmt::integer(std::int64_t v) {
    const int rc = sqlite3_bind_int64(stmt_, next_++, v);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

SqliteStmt& SqliteStmt::real(double v) {
    const int rc = sqlite3_bind_double(stmt_, next_++, v);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

SqliteStmt& SqliteStmt::null() {
    const int rc = sqlite3_bind_null(stmt_, next_++);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

int SqliteStmt::step() {
    // A statement with a failed bind is never run, since the missing value would count as NULL.
    return bindError_ != SQLITE_OK ? bindError_ : sqlite3_step(stmt_);
}

std::string SqliteStmt::columnText(int i) {
    // The text is fetched before its length, because fetching may convert the value and so change
    // the byte count. NULL reads as an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
}

std::string SqliteStmt::columnBlob(int i) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
}

Result<std::unique_ptr<SqliteConn>> SqliteConn::open(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails; its message has to be copied
        // before the close frees it.
        Error e{"cannot open SQLite file " + path + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory")};
        sqlite3_close(db);
        return e;
    }
    std::unique_ptr<SqliteConn> conn(new SqliteConn(db));
    // Several connections and processes may write; wait for the lock instead of failing.
    sqlite3_busy_timeout(db, 10'000);
    // WAL lets readers go on while one connection writes, and FULL syncs the log at each commit.
    // If this fails, conn's destructor closes the file.
    if (auto st = conn->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"); !st)
        return Error{st.error()};
    return conn;
}

SqliteConn::~SqliteConn() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // some.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

Status SqliteConn::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        Error e{std::string("SQLite: ") + (msg ? msg : "error")};
        // SQLite allocated the message, so it is freed here, after Error has taken its copy.
        sqlite3_free(msg);
        return e;
    }
    return success();
}

std::unique_ptr<SqliteStmt> SqliteConn::prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        // Nothing is cached on failure, so the next call tries to compile again.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            return nullptr;
        it = cache_.emplace(sql, stmt).first;
    }
    return std::make_unique<SqliteStmt>(it->second);
}

Error SqliteConn::error(std::string_view what) const {
    return Error{"SQLite " + std::string(what) + ": " + sqlite3_errmsg(db_)};
}

}  // namespace caseroll::server
