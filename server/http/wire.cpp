/*
 * Translates between Beast's HTTP messages and the endpoints' request and reply types. The session
 * calls refuseHeader as soon as a header is in, and apiRequest once the body is complete. The
 * request's views are valid only while the parser lives, whereas httpResponse takes the reply
 * over.
 */
#include "http/wire.hpp"

namespace caseroll::server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

}  // namespace

std::optional<ApiReply> refuseHeader(const RequestParser& parser) {
    const auto& req = parser.get();
    for (const auto field : {http::field::authorization, http::field::content_length,
                             http::field::transfer_encoding, http::field::host})
        if (req.count(field) > 1)
            return textReply(
                400, "header " + std::string(http::to_string(field)) + " is given more than once");
    if (req.count("X-Record-Revision") > 1)
        return textReply(400, "header X-Record-Revision is given more than once");
    // A value such as "gzip, chunked" sets the parser's chunked flag too, so the text is compared
    // as well.
    if (req.count(http::field::transfer_encoding) &&
        !(parser.chunked() && beast::iequals(req[http::field::transfer_encoding], "chunked")))
        return textReply(400, "only the chunked transfer coding is understood");
    return std::nullopt;
}

ApiRequest apiRequest(const RequestParser& parser) {
    const auto& req = parser.get();
    return ApiRequest{view(req.method_string()), view(req.target()),
                      view(req[http::field::authorization]), view(req["X-Record-Revision"]),
                      req.body()};
}

HttpResponse httpResponse(ApiReply r, unsigned version, bool keepAlive, bool head) {
    HttpResponse res;
    res.version(version == 10 ? 10 : 11);
    res.result(static_cast<http::status>(r.status));
    res.set(http::field::content_type, r.contentType);
    for (const auto& [name, value] : r.headers) res.set(name, value);
    // Comes after the version, which decides whether a Connection header is needed: HTTP/1.1
    // persists by default, 1.0 does not.
    res.keep_alive(keepAlive);
    if (head) {
        res.content_length(r.body.size());
    } else {
        // The body moves in first because prepare_payload takes Content-Length from it.
        res.body() = std::move(r.body);
        res.prepare_payload();
    }
    return res;
}

}  // namespace caseroll::server
