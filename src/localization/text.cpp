/*
 * Gathers the message table, preferences and device from the game, so callers pass only a key.
 */
#include "localization/text.hpp"

#include "core/game_data.hpp"
#include "localization/messages.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

std::string text(Game& game, std::string_view key) {
    return message(game.data().messages, key, game.prefs(), game.device());
}

}  // namespace caseroll
