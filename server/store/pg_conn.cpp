/*
 * Wraps one libpq connection that keeps a fixed set of prepared statements ready. Both exec and
 * run first pass through ensureConnected, which reopens a lost connection and prepares the
 * statements again, then turn a failed result into an Error with libpq's message. The pg helpers
 * at the end read single fields out of a result.
 */
#include "store/pg_conn.hpp"

#include <charconv>
#include <cstring>

namespace caseroll::server {
namespace {

Error connError(PGconn* conn, std::string_view what) {
    std::string msg = PQerrorMessage(conn);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    return Error{"PostgreSQL " + std::string(what) + ": " + msg};
}

}  // namespace

Result<std::unique_ptr<PgConn>> PgConn::connect(const std::string& url,
                                                const PgStatements& statements) {
    PGconn* raw = PQconnectdb(url.c_str());
    if (!raw) return Error{"PostgreSQL connect: out of memory"};
    // Owned from here on, so each failed return below still closes the handle; connError copies
    // the message before that happens.
    std::unique_ptr<PgConn> conn(new PgConn(raw, statements));
    if (PQstatus(raw) != CONNECTION_OK) return connError(raw, "connect");
    if (auto st = conn->prepareAll(); !st) return Error{st.error()};
    return conn;
}

Status PgConn::prepareAll() {
    for (const PgStatement& s : statements_) {
        // Zero declared parameter types leave the server to infer them from the SQL.
        PgResult r(PQprepare(conn_, s.name, s.sql, 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return connError(conn_, "prepare");
    }
    return success();
}

// A dropped connection is reopened on its next use, so one server restart costs one request.
Status PgConn::ensureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return success();
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) return connError(conn_, "reconnect");
    // Prepared statements belong to the server session, so the new one starts without them.
    return prepareAll();
}

Status PgConn::exec(const char* sql) {
    if (auto st = ensureConnected(); !st) return st;
    PgResult r(PQexec(conn_, sql));
    // A null result, as when libpq runs out of memory, reads as a fatal error here and takes the
    // same path.
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return connError(conn_, "query");
    return success();
}

Result<PgResult> PgConn::run(const char* name, std::initializer_list<PgParam> params,
                             bool binaryResult) {
    if (auto st = ensureConnected(); !st) return Error{st.error()};
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    // libpq reads a text parameter up to its NUL, so each gets a terminated copy; the reserve
    // keeps the copies in place while the vector fills.
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const PgParam& p : params) {
        if (p.null) {
            values.push_back(nullptr);
        } else if (p.binary) {
            // libpq takes a null pointer as SQL NULL, and an empty view may hold one; "" keeps it
            // an empty value.
            values.push_back(p.value.empty() ? "" : p.value.data());
        } else {
            texts.emplace_back(p.value);
            values.push_back(texts.back().c_str());
        }
        // libpq uses the length only for binary parameters and ignores it for text and NULL.
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    PgResult r(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(),
                              lengths.data(), formats.data(), binaryResult ? 1 : 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return connError(conn_, name);
    return r;
}

std::int64_t pgTextInt(const PGresult* r, int row, int col) {
    const char* v = PQgetvalue(r, row, col);
    std::int64_t n = 0;
    // An SQL NULL comes back as an empty string, which parses to nothing and leaves 0.
    std::from_chars(v, v + std::strlen(v), n);
    return n;
}

std::int64_t pgBinaryInt(const PGresult* r, int row, int col) {
    const auto* v = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
    if (PQgetlength(r, row, col) != 8) return 0;
    std::uint64_t n = 0;
    // The wire order is big-endian: final bytes 01 02 after six zeros give 1 * 256 + 2 = 258.
    for (int k = 0; k < 8; ++k) n = (n << 8) | v[k];
    return static_cast<std::int64_t>(n);
}

std::string pgValue(const PGresult* r, int row, int col) {
    // The explicit length keeps zero bytes inside a binary value; SQL NULL gives an empty string,
    // which only pgNull tells apart.
    return std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
}

}  // namespace caseroll::server
