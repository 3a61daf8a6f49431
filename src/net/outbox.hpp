#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/util/result.hpp"
#include "rules/roll_motion.hpp"

namespace caseroll {

// What the user's data folder keeps of one account between launches: the newest record the
// server has not acknowledged, under the revision it is posted with, and an opening not yet
// kept or sold.
struct OutboxEntry {
    std::string account;
    long long revision = 0;
    std::optional<std::string> record;
    std::optional<PendingOpening> opening;
    // The store orders whose grant the record carries: consumed when it is stored.
    std::vector<std::string> orders;
    bool empty() const { return !record && !opening; }
};

std::string encodeOutbox(const OutboxEntry& entry);
// Refuses a text that is not a whole outbox (a truncated or garbled file), naming why.
Result<OutboxEntry> decodeOutbox(const std::string& text);

}  // namespace caseroll
