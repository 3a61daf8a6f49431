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

// The record as the save flow fills it from the live state: every item not given away, in
// list order, and the keys of the record's fields ("Ban" counts by existence alone).
SaveData makeRecord(const PreferenceStore& prefs, const std::vector<InvWeapon>& items,
                    const std::vector<promolist>& promo);

}  // namespace caseroll
