#include "net/history.hpp"

#include "platform/runtime/game.hpp"

namespace caseroll {

History& history(Game& game) {
    return *game.part<History>();
}

}  // namespace caseroll
