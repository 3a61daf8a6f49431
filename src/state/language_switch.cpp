/*
 * Finds the game's LanguageSwitch part, which must exist before the call.
 */
#include "state/language_switch.hpp"

#include "platform/runtime/game.hpp"

namespace caseroll {

LanguageSwitch& languageSwitch(Game& game) {
    return *game.part<LanguageSwitch>();
}

}  // namespace caseroll
