#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/util/result.hpp"
#include "rules/roll_motion.hpp"

namespace caseroll {

// A history action as the history queue keeps it: the entry as posted, and the account it
// was recorded under (empty: not signed in yet).
struct KeptAction {
    std::string account;
    std::string entry;
    bool operator==(const KeptAction&) const = default;
};

// What the user's data folder keeps of one account between launches: the newest record the
// server has not acknowledged, under the revision it is posted with, an opening not yet kept
// or sold, and the history actions of those changes not yet on disk in the history queue.
struct OutboxEntry {
    std::string account;
    long long revision = 0;
    std::optional<std::string> record;
    std::optional<PendingOpening> opening;
    // The store orders whose grant the record carries: consumed when it is stored.
    std::vector<std::string> orders;
    // The newest revision the server acknowledged holding this device's record: a server still
    // at it holds what the record was built on. Outboxes of earlier builds name none.
    std::optional<long long> base;
    // The record last posted and not yet acknowledged, as its revision and digest: the server
    // may hold it with the answer lost.
    long long posted = 0;
    std::string postedDigest;
    // Written with the change they record, so a crash keeps both or neither; outboxes of
    // earlier builds carry none.
    std::vector<KeptAction> history;
    bool empty() const { return !record && !opening && history.empty(); }
};

// A digest of a record's text, to recognise a posted record later without keeping it twice.
std::string recordDigest(std::string_view record);

std::string encodeOutbox(const OutboxEntry& entry);
// Refuses a text that is not a whole outbox (a truncated or garbled file), naming why.
Result<OutboxEntry> decodeOutbox(const std::string& text);

}  // namespace caseroll
