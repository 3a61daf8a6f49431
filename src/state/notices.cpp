/*
 * Hands out the Notices part the game holds, which must exist.
 */
#include "state/notices.hpp"

#include "platform/runtime/game.hpp"

namespace caseroll {

Notices& notices(Game& game) {
    return *game.part<Notices>();
}

}  // namespace caseroll
