#pragma once

#include <chrono>
#include <functional>

#include "config/settings.hpp"
#include "store/record_store.hpp"
#include "util/log.hpp"

namespace caseroll::server {

// What every endpoint may use; the clock is a function so tests can set the time.
struct ApiContext {
    RecordStore& store;
    const Settings& settings;
    Logger& log;
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };
};

}  // namespace caseroll::server
