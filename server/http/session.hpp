#pragma once

#include <array>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "http/server.hpp"

namespace caseroll::server {

// One client connection: reads requests within the limits, hands them to the handler and
// writes the answers, keeping the connection alive while the client asks for it.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(boost::asio::ip::tcp::socket&& socket, ConnectionShared& shared, bool overLimit);
    ~Session();
    void run();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void begin();
    void readHeader();
    void onHeader(boost::beast::error_code ec, std::size_t);
    void onContinue(boost::beast::error_code ec, std::size_t);
    void readBody();
    void onBody(boost::beast::error_code ec, std::size_t);
    void dispatch();
    // Answers a request that could not be read and closes the connection afterwards.
    void refuse(const boost::beast::error_code& ec);
    void reply(ApiReply reply, bool keepAlive);
    void onWrite(bool keepAlive, int status, boost::beast::error_code ec, std::size_t);
    // Stops sending, then reads what the client still sends for a moment before closing, so
    // that it sees the answer instead of a reset.
    void drain();
    void onDrain(boost::beast::error_code ec, std::size_t bytes);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    ConnectionShared& shared_;
    bool overLimit_;
    bool first_ = true;
    std::optional<Parser> parser_;
    boost::beast::http::response<boost::beast::http::string_body> res_;
    boost::beast::http::response<boost::beast::http::empty_body> continue_;
    std::string account_;
    std::chrono::steady_clock::time_point started_;
    std::array<char, 16 * 1024> drainBuf_{};
    std::size_t drained_ = 0;
};

}  // namespace caseroll::server
