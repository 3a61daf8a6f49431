#pragma once

#include "platform/util/result.hpp"

namespace caseroll {

class Game;
struct SaveData;

// Applies the record stored under "SaveData" to the player's state. With `replaceOwned` the
// items owned are replaced by the record's once it reads (the side kept in a choice between
// two devices' saves goes on whole); without it a list that is not empty stays as it is, so
// its items are not doubled. An empty or missing record is a new account. A text that is not
// a readable record changes nothing and is the error. The shell hears how it went.
Status loadStoredRecord(Game& game, bool replaceOwned);

// loadStoredRecord once the stored text is read: `record` is what "SaveData" holds, read
// already (on a worker, for a large record).
void loadRecord(Game& game, SaveData record, bool replaceOwned);

}  // namespace caseroll
