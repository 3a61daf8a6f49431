#include "http/session.hpp"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <exception>

#include "api/auth.hpp"

namespace caseroll::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kDrainLimit = 4u << 20;
constexpr std::size_t kReadRoom = 64u << 10;
constexpr std::size_t kFirstRead = 2u << 10;
// A refused client has sent little; a short drain keeps refusals from holding slots.
constexpr std::chrono::milliseconds kBusyDrainTime{250};

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

bool isParseError(const beast::error_code& ec) {
    return ec.category() == beast::http::make_error_code(http::error::bad_method).category();
}

ApiReply handleSafely(const Router& router, Logger& log, const ApiRequest& req) {
    try {
        return router.handle(req);
    } catch (const std::exception& e) {
        log.message(LogLevel::Error, "handler", e.what());
    } catch (...) {
        log.message(LogLevel::Error, "handler", "unknown exception");
    }
    return textReply(500, "internal error");
}

}  // namespace

Session::Session(asio::ip::tcp::socket&& socket, ConnectionShared& shared, std::string address,
                 bool overLimit, bool counted)
    : stream_(std::move(socket)),
      shared_(shared),
      address_(std::move(address)),
      overLimit_(overLimit),
      counted_(counted) {}

Session::~Session() {
    releaseBody();
    leaveAccount();
    if (counted_) shared_.open.fetch_sub(1);
    std::lock_guard lock(shared_.addressMutex);
    if (auto it = shared_.perAddress.find(address_);
        it != shared_.perAddress.end() && --it->second == 0)
        shared_.perAddress.erase(it);
}

void Session::run() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::begin, shared_from_this()));
}

void Session::begin() {
    if (!overLimit_) return readHeader();
    started_ = Clock::now();
    busy("too many connections");
}

// Between requests a kept-alive connection may wait long; once the next request has begun,
// its header has the short header time.
void Session::awaitRequest() {
    parser_.reset();
    if (buffer_.size() > 0) return readHeader();
    // An idle connection keeps no read room of its own.
    buffer_.shrink_to_fit();
    stream_.expires_after(shared_.settings.idleTimeout);
    stream_.async_read_some(buffer_.prepare(kFirstRead),
                            beast::bind_front_handler(&Session::onFirstBytes, shared_from_this()));
}

void Session::onFirstBytes(beast::error_code ec, std::size_t bytes) {
    if (ec) {
        beast::error_code ignored;
        stream_.socket().close(ignored);
        return;
    }
    buffer_.commit(bytes);
    readHeader();
}

void Session::readHeader() {
    parser_.emplace();
    parser_->header_limit(shared_.settings.headerLimit);
    // The endpoint's own limit is set once its header is known; until then the largest.
    parser_->body_limit(shared_.settings.bodyLimit);
    account_.clear();
    bodyRead_ = 0;
    stream_.expires_after(shared_.settings.headerTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::onHeader, shared_from_this()));
}

void Session::onHeader(beast::error_code ec, std::size_t) {
    started_ = Clock::now();
    if (ec) return refuse(ec);
    const auto& req = parser_->get();
    const auto length = parser_->content_length();
    const bool hasBody = parser_->chunked() || (length && *length > 0);
    // Answering before the body is read leaves it unread: the connection cannot go on.
    const bool keepAfterRefusal = req.keep_alive() && !hasBody;
    if (auto refusal = refuseHeader(*parser_)) return reply(std::move(*refusal), false);
    plan_ = shared_.router.plan(view(req.method_string()), view(req.target()));
    if (plan_.refusal) return reply(std::move(*plan_.refusal), keepAfterRefusal);
    // The size is known before any of the body is read; too large ends the connection here.
    if (length && *length > plan_.bodyLimit) return refuse(http::error::body_limit);
    parser_->body_limit(plan_.bodyLimit);
    // The body is charged to the budget as it arrives (onBody), not at its declared size: a
    // promise of megabytes trickled in holds only what has come.
    if (!plan_.needsToken) return onAccount(std::optional<std::string>());
    // The token is looked up on the storage executor; the body waits in the socket.
    asio::post(*shared_.storage, [self = shared_from_this(),
                                  auth = std::string(view(req[http::field::authorization]))] {
        auto account = self->shared_.router.account(auth);
        asio::post(self->stream_.get_executor(), [self, account = std::move(account)]() mutable {
            self->onAccount(std::move(account));
        });
    });
}

void Session::onAccount(Result<std::optional<std::string>> account) {
    const auto& req = parser_->get();
    const auto length = parser_->content_length();
    const bool hasBody = parser_->chunked() || (length && *length > 0);
    if (plan_.needsToken) {
        if (!account)
            return reply(storageFailure(shared_.log, "session lookup", account.error()), false);
        if (!account.value()) return reply(unauthorized(), req.keep_alive() && !hasBody);
        account_ = std::move(*account.value());
        if (!shared_.enterAccount(account_))
            return busy("this account has too many requests under way");
        entered_ = account_;
    }
    if (hasBody && beast::iequals(req[http::field::expect], "100-continue")) {
        continue_ = {http::status::continue_, req.version()};
        stream_.expires_after(shared_.settings.readTimeout);
        return http::async_write(
            stream_, continue_,
            beast::bind_front_handler(&Session::onContinue, shared_from_this()));
    }
    readBody();
}

void Session::onContinue(beast::error_code ec, std::size_t) {
    if (ec) return stream_.socket().close(ec);
    readBody();
}

// The body is read in pieces, each with a deadline that moves with what has arrived: a body
// slower than the minimum rate (after the header time's grace) is cut off.
void Session::readBody() {
    if (parser_->is_done()) return dispatch();
    const auto now = Clock::now();
    if (bodyRead_ == 0) {
        bodyStarted_ = now;
        // Reads are sized by the buffer's free room: without room a large body arrives in
        // thousands of small reads.
        buffer_.reserve(kReadRoom);
    }
    const auto earned = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(bodyRead_) /
        static_cast<double>(std::max<std::uint64_t>(shared_.settings.minBodyRate, 1))));
    stream_.expires_at(std::min(bodyStarted_ + shared_.settings.headerTimeout + earned,
                                now + shared_.settings.readTimeout));
    http::async_read_some(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&Session::onBody, shared_from_this()));
}

void Session::onBody(beast::error_code ec, std::size_t bytes) {
    if (ec) return refuse(ec);
    bodyRead_ += bytes;
    const std::uint64_t have = parser_->get().body().size();
    if (have > charged_) {
        if (!shared_.chargeBody(address_, entered_, have - charged_))
            return busy("the server is reading too many requests");
        charged_ = have;
        chargedTo_ = entered_;
    }
    readBody();
}

void Session::dispatch() {
    const bool keepAlive = parser_->get().keep_alive();
    const ApiRequest api = apiRequest(*parser_);
    if (!plan_.onStorage) return reply(handleSafely(shared_.router, shared_.log, api), keepAlive);
    // The request's views point into this session's parser, which stays untouched (and
    // alive, held by the closure) until the answer is back on the strand.
    asio::post(*shared_.storage, [self = shared_from_this(), api, keepAlive] {
        ApiReply r = handleSafely(self->shared_.router, self->shared_.log, api);
        asio::post(self->stream_.get_executor(), [self, keepAlive, r = std::move(r)]() mutable {
            self->reply(std::move(r), keepAlive);
        });
    });
}

void Session::refuse(const beast::error_code& ec) {
    // A closed or timed-out connection has nobody left to answer.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || !isParseError(ec)) {
        beast::error_code ignored;
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
        return;
    }
    if (ec == http::error::body_limit)
        return reply(textReply(413, "the request body is too large"), false);
    if (ec == http::error::header_limit)
        return reply(textReply(431, "the request header is too large"), false);
    reply(textReply(400, "malformed HTTP request"), false);
}

void Session::busy(std::string why) {
    ApiReply r = textReply(503, std::move(why));
    r.headers.emplace_back("Retry-After", "1");
    drainTime_ = kBusyDrainTime;
    reply(std::move(r), false);
}

void Session::reply(ApiReply r, bool keepAlive) {
    if (!r.account.empty()) account_ = std::move(r.account);
    const bool parsed = parser_ && parser_->is_header_done();
    const unsigned version = parsed ? parser_->get().version() : 11;
    const bool head = parsed && parser_->get().method() == http::verb::head;
    const int status = r.status;
    res_ = httpResponse(std::move(r), version, keepAlive, head);
    // Logged before the answer leaves, so whoever has the answer finds its line.
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started_);
    const auto target = parsed ? view(parser_->get().target()) : std::string_view("-");
    shared_.log.request(
        RequestLine{parsed ? view(parser_->get().method_string()) : std::string_view("-"),
                    target.substr(0, target.find('?')), status,
                    parsed && parser_->is_done() ? parser_->get().body().size() : 0,
                    res_.body().size(), elapsed.count(), account_});
    stream_.expires_after(shared_.settings.readTimeout);
    http::async_write(stream_, res_,
                      beast::bind_front_handler(&Session::onWrite, shared_from_this(), keepAlive));
}

void Session::onWrite(bool keepAlive, beast::error_code ec, std::size_t) {
    releaseBody();
    leaveAccount();
    res_ = {};
    if (ec) {
        beast::error_code ignored;
        stream_.socket().close(ignored);
        return;
    }
    if (keepAlive) return awaitRequest();
    drain();
}

void Session::releaseBody() {
    if (charged_) shared_.releaseBody(address_, chargedTo_, charged_);
    charged_ = 0;
    chargedTo_.clear();
}

void Session::leaveAccount() {
    if (!entered_.empty()) shared_.leaveAccount(entered_);
    entered_.clear();
}

void Session::drain() {
    parser_.reset();
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    stream_.expires_after(drainTime_);
    stream_.async_read_some(asio::buffer(drainBuf_),
                            beast::bind_front_handler(&Session::onDrain, shared_from_this()));
}

void Session::onDrain(beast::error_code ec, std::size_t bytes) {
    drained_ += bytes;
    if (!ec && drained_ < kDrainLimit) {
        stream_.async_read_some(asio::buffer(drainBuf_),
                                beast::bind_front_handler(&Session::onDrain, shared_from_this()));
        return;
    }
    beast::error_code ignored;
    stream_.socket().close(ignored);
}

}  // namespace caseroll::server
