#include "platform/store/sqlite_preference_store.hpp"

#include <sqlite3.h>

namespace caseroll {

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::open(
    const std::string& path) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
    if (sqlite3_open(path.c_str(), &store->db_) != SQLITE_OK)
        return Error{"cannot open preference store " + path + ": " + sqlite3_errmsg(store->db_)};
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);";
    if (sqlite3_exec(store->db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Error{std::string("cannot prepare preference store: ") + sqlite3_errmsg(store->db_)};
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(store->db_, "SELECT key, ival, sval FROM prefs", -1, &read, nullptr);
    while (read && sqlite3_step(read) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
        if (sqlite3_column_type(read, 1) != SQLITE_NULL)
            store->cache_.setInt(key, sqlite3_column_int(read, 1));
        else
            store->cache_.setString(key,
                                    reinterpret_cast<const char*>(sqlite3_column_text(read, 2)));
    }
    sqlite3_finalize(read);
    if (sqlite3_prepare_v2(store->db_,
                           "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET ival = ?2, sval = ?3",
                           -1, &store->upsert_, nullptr) != SQLITE_OK)
        return Error{std::string("cannot prepare preference store: ") + sqlite3_errmsg(store->db_)};
    return store;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

void SqlitePreferenceStore::setInt(std::string_view key, int value) {
    cache_.setInt(key, value);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    sqlite3_bind_null(upsert_, 3);
    sqlite3_step(upsert_);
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
