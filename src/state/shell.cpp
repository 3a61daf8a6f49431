/*
 * Fetches the game's Shell part as a reference, so the part must exist before the call.
 */
#include "state/shell.hpp"

#include "platform/runtime/game.hpp"

namespace caseroll {

Shell& shell(Game& game) {
    return *game.part<Shell>();
}

}  // namespace caseroll
