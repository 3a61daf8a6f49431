#pragma once

#include <string>
#include <string_view>

#include "api/router.hpp"
#include "config/settings.hpp"

namespace caseroll::server {

// Answers one request given as the bytes a client sent, with the checks a connection makes
// (header faults, the endpoint's body limit, the token before the body) and the real
// endpoints, and returns the answer's bytes; without sockets or threads, for tools that feed
// requests in bulk. Blocks on storage like Router::handle.
std::string answerRequestBytes(const Router& router, const Settings& settings,
                               std::string_view bytes);

}  // namespace caseroll::server
