#pragma once

#include <string>
#include <string_view>

namespace caseroll {

class Game;

// The runtime message under key in the player's current language.
std::string text(Game& game, std::string_view key);

}  // namespace caseroll
