/*
 * Takes one request as raw bytes through parsing, refusal checks, routing and the handler, all in
 * the calling thread, and returns the reply as bytes. Each check that fails ends the call with its
 * own reply, so the handler sees a request that has passed them all. One parser and one shrinking
 * view of the bytes carry the progress from step to step.
 */
#include "http/one_shot.hpp"

#include <boost/beast/core/buffers_to_string.hpp>
#include <sstream>

#include "api/auth.hpp"
#include "http/wire.hpp"

namespace caseroll::server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

// The reply follows the request's version and HEAD method once a header has been parsed; before
// that there is nothing to read them from, so it is written as HTTP/1.1 (11).
std::string serialize(ApiReply reply, const RequestParser* parser) {
    const bool parsed = parser && parser->is_header_done();
    HttpResponse res = httpResponse(std::move(reply), parsed ? parser->get().version() : 11, false,
                                    parsed && parser->get().method() == http::verb::head);
    std::ostringstream out;
    out << res;
    return out.str();
}

// Feeds bytes to the parser until it wants more than there is or stops with an error.
beast::error_code feed(RequestParser& parser, std::string_view& bytes, bool headerOnly) {
    // The view is taken by reference and shortened by what was consumed, so the second call goes
    // on where the first stopped.
    beast::error_code ec;
    while (!bytes.empty() && !(headerOnly ? parser.is_header_done() : parser.is_done())) {
        const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
        bytes.remove_prefix(used);
        // Running out of bytes isn't reported as an error, so callers must ask the parser whether
        // it is done.
        if (ec == http::error::need_more) return {};
        if (ec) return ec;
        if (used == 0) break;
    }
    return {};
}

}  // namespace

std::string answerRequestBytes(const Router& router, const Settings& settings,
                               std::string_view bytes) {
    RequestParser parser;
    parser.eager(true);
    parser.header_limit(settings.headerLimit);
    parser.body_limit(settings.bodyLimit);
    if (auto ec = feed(parser, bytes, true); ec || !parser.is_header_done()) {
        if (ec == http::error::header_limit)
            return serialize(textReply(431, "the request header is too large"), nullptr);
        return serialize(textReply(400, "malformed HTTP request"), nullptr);
    }
    if (auto refusal = refuseHeader(parser)) return serialize(std::move(*refusal), &parser);
    const auto& req = parser.get();
    RequestPlan plan = router.plan(view(req.method_string()), view(req.target()));
    if (plan.refusal) return serialize(std::move(*plan.refusal), &parser);
    const auto length = parser.content_length();
    if (length && *length > plan.bodyLimit)
        return serialize(textReply(413, "the request body is too large"), &parser);
    parser.body_limit(plan.bodyLimit);
    if (plan.needsToken) {
        auto account = router.account(view(req[http::field::authorization]));
        // Two separate outcomes: an error means the lookup itself failed, while a successful
        // lookup with no account means the request is unauthorized.
        if (!account)
            return serialize(
                storageFailure(router.context().log, "session lookup", account.error()), &parser);
        if (!account.value()) return serialize(unauthorized(), &parser);
    }
    if (auto ec = feed(parser, bytes, false)) {
        if (ec == http::error::body_limit)
            return serialize(textReply(413, "the request body is too large"), &parser);
        return serialize(textReply(400, "malformed HTTP request"), &parser);
    }
    // Bytes that end inside the body are what a client that went away leaves: nothing to answer.
    if (!parser.is_done()) return {};
    return serialize(router.handle(apiRequest(parser)), &parser);
}

}  // namespace caseroll::server
