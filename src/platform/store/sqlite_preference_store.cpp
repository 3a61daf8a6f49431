/*
 * Keeps preferences in one SQLite table and mirrors them in a memory cache that is filled once, at
 * open. A set updates the cache first and then the row, through a single prepared upsert that is
 * reused for the life of the store. Opening is tried at most twice: a file SQLite reports as
 * damaged is renamed out of the way and a new one is created in its place.
 */
#include "platform/store/sqlite_preference_store.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace caseroll {

namespace {

// Moves the file and its journal to the first name beside it that no file has; link() never
// replaces one.
Result<std::string> setAsideFile(const std::string& path) {
    // The names tried are path.damaged, then path.damaged-2 and so on up to path.damaged-999.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = path + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
        if (::link(path.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return Error{"cannot set " + path + " aside: " + std::strerror(errno)};
        }
        ::unlink(path.c_str());
        // SQLite finds a journal by its database's name plus the suffix, so both companions follow
        // the new name. One that does not exist just fails to link and is passed over.
        for (const char* part : {"-wal", "-shm"})
            if (::link((path + part).c_str(), (name + part).c_str()) == 0)
                ::unlink((path + part).c_str());
        return name;
    }
    return Error{"cannot set " + path + " aside: every name beside it is taken"};
}

}  // namespace

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::open(
    const std::string& path) {
    int code = SQLITE_OK;
    auto store = openAt(path, code);
    // Only these two codes mean damage. After any other failure, such as a locked file or a
    // missing permission, the file stays where it is and the error goes to the caller.
    if (store || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) return store;
    // The failed store was destroyed when openAt returned, so its connection is closed before the
    // file moves.
    auto aside = setAsideFile(path);
    if (!aside) return Error{store.error() + "; " + aside.error()};
    auto fresh = openAt(path, code);
    if (fresh) fresh.value()->setAside_ = *aside;
    return fresh;
}

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::openAt(
    const std::string& path, int& code) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
    const auto failed = [&](const std::string& what) {
        // The code and the message are read here while the handle is still open; returning the
        // error destroys the store and closes it.
        code = sqlite3_errcode(store->db_);
        return Error{what + path + ": " + sqlite3_errmsg(store->db_)};
    };
    if (sqlite3_open(path.c_str(), &store->db_) != SQLITE_OK)
        return failed("cannot open preference store ");
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);";
    // sqlite3_open does not read the file's content, so a file that is no database is usually
    // first noticed here.
    if (sqlite3_exec(store->db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("cannot prepare preference store ");
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(store->db_, "SELECT key, ival, sval FROM prefs", -1, &read, nullptr) !=
        SQLITE_OK)
        return failed("cannot read preference store ");
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(read)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
        // SQLite lets a TEXT PRIMARY KEY hold NULL, and such a row has no name to be cached under.
        if (!key) continue;
        // A set fills one value column and nulls the other, so a non-null ival marks an integer.
        if (sqlite3_column_type(read, 1) != SQLITE_NULL) {
            store->cache_.setInt(key, sqlite3_column_int(read, 1));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
            store->cache_.setString(key, text ? text : "");
        }
    }
    sqlite3_finalize(read);
    // Only SQLITE_DONE means the whole table was read. Damage met halfway ends the loop too, and
    // the partly filled cache is then dropped with the store. The statement is finalized first
    // because sqlite3_close refuses while one is open.
    if (step != SQLITE_DONE) return failed("cannot read preference store ");
    if (sqlite3_prepare_v2(store->db_,
                           "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET ival = ?2, sval = ?3",
                           -1, &store->upsert_, nullptr) != SQLITE_OK)
        return failed("cannot prepare preference store ");
    return store;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // The statement must go before its connection. Both calls accept null, so a store that failed
    // halfway through openAt is destroyed the same way.
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

void SqlitePreferenceStore::setInt(std::string_view key, int value) {
    cache_.setInt(key, value);
    // A string_view need not end in a null, so its length is passed along.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    sqlite3_bind_null(upsert_, 3);
    sqlite3_step(upsert_);
    // Without the reset, the next set could not bind new values to the statement.
    sqlite3_reset(upsert_);
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
    cache_.setString(key, value);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(upsert_, 2);
    sqlite3_bind_text(upsert_, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
}

void SqlitePreferenceStore::deleteAll() {
    cache_.deleteAll();
    sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
}

}  // namespace caseroll
