#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.hpp"

namespace caseroll::server {

// One cached prepared statement, borrowed for one use; bound values must outlive step().
class SqliteStmt {
public:
    explicit SqliteStmt(sqlite3_stmt* stmt) : stmt_(stmt) {}
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;
    ~SqliteStmt();

    SqliteStmt& text(std::string_view v);
    SqliteStmt& blob(std::string_view v);
    SqliteStmt& integer(std::int64_t v);
    SqliteStmt& real(double v);
    SqliteStmt& null();

    // SQLITE_ROW, SQLITE_DONE, or an error code (also when a bind failed).
    int step();

    std::string columnText(int i);
    std::string columnBlob(int i);
    std::int64_t columnInt(int i) { return sqlite3_column_int64(stmt_, i); }
    double columnReal(int i) { return sqlite3_column_double(stmt_, i); }
    bool columnNull(int i) { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_;
    int next_ = 1;
    int bindError_ = SQLITE_OK;
};

class SqliteConn {
public:
    static Result<std::unique_ptr<SqliteConn>> open(const std::string& path);
    SqliteConn(const SqliteConn&) = delete;
    SqliteConn& operator=(const SqliteConn&) = delete;
    ~SqliteConn();

    Status exec(const char* sql);
    // The writer's transaction: IMMEDIATE takes the write lock at once, so a batch never
    // fails halfway for want of it.
    Status begin() { return exec("BEGIN IMMEDIATE"); }
    Status commit() { return exec("COMMIT"); }
    void rollback() { (void)exec("ROLLBACK"); }
    // `sql` must be a string literal: statements are cached by its address.
    std::unique_ptr<SqliteStmt> prepare(const char* sql);
    Error error(std::string_view what) const;
    int changes() const { return sqlite3_changes(db_); }

private:
    explicit SqliteConn(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

}  // namespace caseroll::server
