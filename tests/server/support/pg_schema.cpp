/*
 * Gives each PostgreSQL test run a schema of its own, created and dropped through short-lived
 * connections, and a URL whose search path leads to it.
 */
#include "support/pg_schema.hpp"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

namespace caseroll::server::test {
namespace {

bool run(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(conn);
    return ok;
}

}  // namespace

std::optional<std::string> testPostgresUrl() {
    const char* url = std::getenv("CASEROLL_TEST_PG");
    if (!url || !*url) return std::nullopt;
    return std::string(url);
}

PgSchema::PgSchema(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    std::random_device rd;
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000000u);
    if (!run(baseUrl_, "CREATE SCHEMA " + schema_)) return;
    const char sep = baseUrl_.find('?') == std::string::npos ? '?' : '&';
    // The equals sign inside the option is percent-encoded because it is part of a URL parameter's
    // value. url_ is set only after the schema was created, so a failed CREATE leaves it empty.
    url_ = baseUrl_ + sep + "options=-csearch_path%3D" + schema_;
}

PgSchema::~PgSchema() {
    if (ok()) run(baseUrl_, "DROP SCHEMA " + schema_ + " CASCADE");
}

}  // namespace caseroll::server::test
