#pragma once

#include <string>
#include <string_view>

namespace caseroll {

class Game;

// The runtime message under key in the player's current language.
std::string text(Game& game, std::string_view key);

// A screen caption given in English (the caption table's key) in the player's current
// language; the English text itself when the table has no row for it.
std::string caption(Game& game, std::string_view english);

}  // namespace caseroll
