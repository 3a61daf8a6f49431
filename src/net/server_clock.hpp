#pragma once

#include <memory>

#include "platform/net/http.hpp"

namespace caseroll {

class Game;

// The server's clock: the one way the game asks the backend for its time (the pass's stamp,
// its test, the last-seen stamp). The answer's body is the server's time as text.
std::shared_ptr<HttpRequest> requestServerTime(Game& game);

}  // namespace caseroll
