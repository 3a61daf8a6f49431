#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace caseroll {

class Game;

// The runtime message under key in the player's current language.
std::string text(Game& game, std::string_view key);

// A screen caption given in English (the caption table's key) in the player's current
// language; the English text itself when the table has no row for it.
std::string caption(Game& game, std::string_view english);

// A text with its place holders ("{case}", "{nonce}", ...) filled in, each at its first place.
std::string filledIn(std::string text,
                     std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace caseroll
