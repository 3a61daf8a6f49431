/*
 * Sends a GET with no headers to the backend's time endpoint and returns the request itself.
 */
#include "net/server_clock.hpp"

#include "net/endpoints.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

std::shared_ptr<HttpRequest> requestServerTime(Game& game) {
    return game.http().get(endpoint::url(game.data().settings.backend, endpoint::ServerTime), {});
}

}  // namespace caseroll
