/*
 * Builds plain-text replies; a storage failure's detail goes to the log, while the client gets a
 * fixed text.
 */
#include "api/exchange.hpp"

namespace caseroll::server {

ApiReply textReply(int status, std::string body) {
    ApiReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

ApiReply storageFailure(Logger& log, std::string_view what, const std::string& error) {
    log.message(LogLevel::Error, what, error);
    return textReply(500, "storage is not available");
}

}  // namespace caseroll::server
