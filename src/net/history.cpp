#include "net/history.hpp"

#include <cstdio>
#include <random>

#include "platform/runtime/game.hpp"

namespace caseroll {

History::History() {
    // Ids only need to differ between runs and devices; the game's own random source stays
    // untouched, so recording changes no roll.
    std::random_device device;
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%08x%08x", device(), device());
    prefix_ = prefix;
}

std::string History::newId() {
    return prefix_ + "-" + std::to_string(next_++);
}

History& history(Game& game) {
    return *game.part<History>();
}

}  // namespace caseroll
