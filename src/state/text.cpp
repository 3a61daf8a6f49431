/*
 * Gives the screens their texts in the player's language, chosen from the game's preferences and
 * device on each call, and fills place holders in.
 */
#include "state/text.hpp"

#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"

namespace caseroll {

std::string text(Game& game, std::string_view key) {
    return message(game.data().messages, key, game.prefs(), game.device());
}

std::string caption(Game& game, std::string_view english) {
    const std::string language = currentLanguage(game.prefs(), game.device());
    if (const std::string* t = game.data().labels.caption(english, language)) return *t;
    return std::string(english);
}

std::string filledIn(std::string text,
                     std::initializer_list<std::pair<std::string_view, std::string>> values) {
    // Values go in one after another, so a later key can match text that an earlier value brought
    // in; an absent key is skipped.
    for (const auto& [key, value] : values)
        if (const auto at = text.find(key); at != std::string::npos)
            text.replace(at, key.size(), value);
    return text;
}

}  // namespace caseroll
