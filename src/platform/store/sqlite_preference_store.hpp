#pragma once

#include <memory>
#include <string>

#include "platform/store/memory_preference_store.hpp"
#include "platform/util/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace caseroll {

// The app's store: an SQLite file, written through on every set. Reads come from a memory
// copy loaded at open, so a read never touches the disk.
//
// A file SQLite finds damaged (not a database, corrupt pages) is set aside beside it, with its
// journal, and the store starts empty: nothing in it outlives a launch that the server does
// not hold.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    static Result<std::unique_ptr<SqlitePreferenceStore>> open(const std::string& path);
    ~SqlitePreferenceStore() override;
    // Where a damaged file was set aside by open; empty when none was.
    const std::string& setAside() const { return setAside_; }

    int getInt(std::string_view key) const override { return cache_.getInt(key); }
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key) const override { return cache_.getString(key); }
    void setString(std::string_view key, std::string_view value) override;
    bool exists(std::string_view key) const override { return cache_.exists(key); }
    void deleteAll() override;

private:
    SqlitePreferenceStore() = default;
    // The store in `path`, or the error with SQLite's result code in `code`.
    static Result<std::unique_ptr<SqlitePreferenceStore>> openAt(const std::string& path,
                                                                 int& code);
    sqlite3* db_ = nullptr;
    std::string setAside_;
    sqlite3_stmt* upsert_ = nullptr;
    MemoryPreferenceStore cache_;
};

}  // namespace caseroll
