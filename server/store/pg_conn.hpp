#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

// One query parameter: text by default, raw bytes for bytea columns, or SQL NULL.
struct PgParam {
    std::string_view value;
    bool binary = false;
    bool null = false;
};

inline constexpr PgParam kPgNull{{}, false, true};

struct PgResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// A named statement, prepared on every new or reset connection.
struct PgStatement {
    const char* name;
    const char* sql;
};
using PgStatements = std::span<const PgStatement>;

class PgConn {
public:
    // The URL may hold a password: it goes to libpq and nowhere else.
    static Result<std::unique_ptr<PgConn>> connect(const std::string& url,
                                                   const PgStatements& statements);
    PgConn(const PgConn&) = delete;
    PgConn& operator=(const PgConn&) = delete;
    ~PgConn() { PQfinish(conn_); }

    Status exec(const char* sql);
    Status begin() { return exec("BEGIN"); }
    Status commit() { return exec("COMMIT"); }
    void rollback() { (void)exec("ROLLBACK"); }
    // Runs a prepared statement; `binaryResult` asks for raw column bytes.
    Result<PgResult> run(const char* name, std::initializer_list<PgParam> params,
                         bool binaryResult = false);

private:
    PgConn(PGconn* conn, const PgStatements& statements) : conn_(conn), statements_(statements) {}
    Status prepareAll();
    Status ensureConnected();

    PGconn* conn_;
    PgStatements statements_;
};

std::int64_t pgTextInt(const PGresult* r, int row, int col);
std::int64_t pgBinaryInt(const PGresult* r, int row, int col);
std::string pgValue(const PGresult* r, int row, int col);
inline bool pgNull(const PGresult* r, int row, int col) {
    return PQgetisnull(r, row, col) != 0;
}

}  // namespace caseroll::server
