#pragma once

#include <memory>

#include "config/settings.hpp"
#include "store/record_store.hpp"

namespace caseroll::server {

bool isPostgresUrl(std::string_view db);

// SQLite for a file path, PostgreSQL for a postgresql:// URL; tables are created if missing.
Result<std::unique_ptr<RecordStore>> openStore(const Settings& settings);

}  // namespace caseroll::server
