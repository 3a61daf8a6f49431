#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/log.hpp"

namespace caseroll::server {

// One request as the endpoints see it, apart from the transport.
struct ApiRequest {
    std::string_view method;
    std::string_view target;         // path and query
    std::string_view authorization;  // the Authorization header, empty when absent
    std::string_view revision;       // the X-Record-Revision header, empty when absent
    std::string_view body;
};

struct ApiReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string account;  // the signed-in account, for the log line only
};

ApiReply textReply(int status, std::string body);

// Logs what failed and answers 500 without details.
ApiReply storageFailure(Logger& log, std::string_view what, const std::string& error);

}  // namespace caseroll::server
