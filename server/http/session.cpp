#include "http/session.hpp"

#include <boost/asio/dispatch.hpp>
#include <exception>

namespace caseroll::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kDrainLimit = 4u << 20;
constexpr std::size_t kReadRoom = 64u << 10;
constexpr std::chrono::seconds kDrainTime{2};

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

bool isParseError(const beast::error_code& ec) {
    return ec.category() == beast::http::make_error_code(http::error::bad_method).category();
}

}  // namespace

Session::Session(asio::ip::tcp::socket&& socket, ConnectionShared& shared, bool overLimit)
    : stream_(std::move(socket)), shared_(shared), overLimit_(overLimit) {
    // Reads are sized by the buffer's free room: without room a large body arrives in
    // thousands of small reads.
    buffer_.reserve(kReadRoom);
}

Session::~Session() {
    shared_.open.fetch_sub(1);
}

void Session::run() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::begin, shared_from_this()));
}

void Session::begin() {
    if (!overLimit_) return readHeader();
    started_ = std::chrono::steady_clock::now();
    ApiReply r = textReply(503, "too many connections");
    r.headers.emplace_back("Retry-After", "1");
    reply(std::move(r), false);
}

void Session::readHeader() {
    parser_.emplace();
    parser_->header_limit(shared_.settings.headerLimit);
    parser_->body_limit(shared_.settings.bodyLimit);
    account_.clear();
    stream_.expires_after(first_ ? shared_.settings.readTimeout : shared_.settings.idleTimeout);
    first_ = false;
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::onHeader, shared_from_this()));
}

void Session::onHeader(beast::error_code ec, std::size_t) {
    started_ = std::chrono::steady_clock::now();
    if (ec) return refuse(ec);
    // The size is known before any of the body is read; too large ends the connection here.
    const auto length = parser_->content_length();
    if (length && *length > shared_.settings.bodyLimit) return refuse(http::error::body_limit);
    const auto& req = parser_->get();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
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

void Session::readBody() {
    stream_.expires_after(shared_.settings.readTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::onBody, shared_from_this()));
}

void Session::onBody(beast::error_code ec, std::size_t) {
    if (ec) return refuse(ec);
    dispatch();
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

void Session::dispatch() {
    const auto& req = parser_->get();
    const ApiRequest api{view(req.method_string()), view(req.target()),
                         view(req[http::field::authorization]), view(req["X-Record-Revision"]),
                         req.body()};
    ApiReply r;
    try {
        r = shared_.handler(api);
    } catch (const std::exception& e) {
        shared_.log.message(LogLevel::Error, "handler", e.what());
        r = textReply(500, "internal error");
    } catch (...) {
        shared_.log.message(LogLevel::Error, "handler", "unknown exception");
        r = textReply(500, "internal error");
    }
    reply(std::move(r), req.keep_alive());
}

void Session::reply(ApiReply r, bool keepAlive) {
    account_ = std::move(r.account);
    res_ = {};
    res_.version(parser_ && parser_->get().version() == 10 ? 10 : 11);
    res_.result(static_cast<http::status>(r.status));
    res_.set(http::field::content_type, r.contentType);
    for (const auto& [name, value] : r.headers) res_.set(name, value);
    res_.body() = std::move(r.body);
    res_.keep_alive(keepAlive);
    res_.prepare_payload();
    stream_.expires_after(shared_.settings.readTimeout);
    http::async_write(
        stream_, res_,
        beast::bind_front_handler(&Session::onWrite, shared_from_this(), keepAlive, r.status));
}

void Session::onWrite(bool keepAlive, int status, beast::error_code ec, std::size_t) {
    const bool parsed = parser_ && parser_->is_header_done();
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_);
    shared_.log.request(RequestLine{
        parsed ? view(parser_->get().method_string()) : std::string_view("-"),
        parsed ? view(parser_->get().target()).substr(0, view(parser_->get().target()).find('?'))
               : std::string_view("-"),
        status, parsed && parser_->is_done() ? parser_->get().body().size() : 0, res_.body().size(),
        elapsed.count(), account_});
    if (ec) {
        beast::error_code ignored;
        stream_.socket().close(ignored);
        return;
    }
    if (keepAlive) return readHeader();
    drain();
}

void Session::drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTime);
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
