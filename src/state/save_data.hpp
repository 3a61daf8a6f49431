#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/preference_store.hpp"
#include "platform/util/result.hpp"
#include "state/record.hpp"

namespace caseroll {

// The record's JSON text: compact, keys in field order, lastdate left out.
std::string toJson(const SaveData& record);
// Missing keys keep their new-record value and unknown keys are ignored; text that is not a
// readable record (bad syntax, a value of the wrong kind) is an error and yields nothing.
Result<SaveData> fromJson(std::string_view text);

// Whether a record from outside this run (the outbox, the server) may stand for the player's
// progress: a JSON object holding every key toJson writes, each of its kind, items with every
// key of theirs, and no amount below zero. Keys it does not know are let pass. The error names
// the first fault.
Status checkRecord(std::string_view text);
// checkRecord and fromJson in one pass: the record, or checkRecord's error.
Result<SaveData> readWholeRecord(std::string_view text);

// The revisions a record is saved under run from 1 to 2^53 - 1, exact wherever they pass
// through a double; 0 stands for no record yet.
inline constexpr long long kMaxRevision = (1LL << 53) - 1;
// A revision as a header carries it: decimal digits only, from 0 to kMaxRevision.
Result<long long> parseRevision(std::string_view text);

// The record as the save flow fills it from the live state: every item not given away, in
// list order, and the keys of the record's fields ("Ban" counts by existence alone).
SaveData makeRecord(const PreferenceStore& prefs, const std::vector<InvWeapon>& items,
                    const std::vector<promolist>& promo);

}  // namespace caseroll
