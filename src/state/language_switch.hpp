#pragma once

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;

// The player chose another language while the game runs. The layout's captions are written
// again by the caption table; a screen that wrote a text of its own (a message with a value)
// listens here and writes it again.
class LanguageSwitch {
public:
    Signal<> changed;
};

// The language switch of the game; every built game has one.
LanguageSwitch& languageSwitch(Game& game);

}  // namespace caseroll
