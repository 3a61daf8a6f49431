#pragma once

#include <boost/beast/http.hpp>
#include <optional>

#include "api/exchange.hpp"

namespace caseroll::server {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Header faults that make a request ambiguous, found once the header is parsed: a security
// header given twice (which one would count?) or a transfer coding other than a lone
// "chunked" (the body's end would be guessed). The answer is 400.
std::optional<ApiReply> refuseHeader(const RequestParser& parser);

// The request as the endpoints see it; views into the parser's message.
ApiRequest apiRequest(const RequestParser& parser);

// The answer on the wire. A HEAD answer carries the length of the body it leaves out.
HttpResponse httpResponse(ApiReply reply, unsigned version, bool keepAlive, bool head);

}  // namespace caseroll::server
