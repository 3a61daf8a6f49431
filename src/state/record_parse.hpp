#pragma once

#include <string_view>

#include "platform/util/result.hpp"
#include "state/record.hpp"

namespace caseroll {

// How much a record's text must hold to be read.
enum class RecordCheck {
    // A record this device keeps: missing keys and nulls keep the new-record value, unknown keys
    // are ignored, a value of the wrong kind is an error.
    Loose,
    // A record from outside this run (the outbox, the server), which may stand for the player's
    // progress only when whole: every key the writer writes, each of its kind, items with every
    // key of theirs, no amount below zero. Unknown keys are let pass.
    Whole,
};

// Reads the record in one pass over its text, checking it on the way. Bad syntax anywhere is an
// error before any other; under Whole the error names the first fault in the writer's key order
// (the record's keys, then the items in list order, then the codes).
Result<SaveData> parseRecord(std::string_view text, RecordCheck check);

}  // namespace caseroll
