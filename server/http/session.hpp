#pragma once

#include <array>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "http/server.hpp"
#include "http/wire.hpp"

namespace caseroll::server {

// One client connection: reads requests within the limits, hands them to the endpoints and
// writes the answers, keeping the connection alive while the client asks for it. Everything
// here runs on the connection's strand; storage work is posted to the storage executor and
// its answer comes back to the strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // `counted`: the connection holds one of the global connection slots.
    Session(boost::asio::ip::tcp::socket&& socket, ConnectionShared& shared, std::string address,
            bool overLimit, bool counted);
    ~Session();
    void run();

private:
    using Clock = std::chrono::steady_clock;

    void begin();
    void awaitRequest();
    void onFirstBytes(boost::beast::error_code ec, std::size_t bytes);
    void readHeader();
    void onHeader(boost::beast::error_code ec, std::size_t);
    void onAccount(Result<std::optional<std::string>> account);
    void onContinue(boost::beast::error_code ec, std::size_t);
    void readBody();
    void onBody(boost::beast::error_code ec, std::size_t bytes);
    void dispatch();
    // Answers a request that could not be read and closes the connection afterwards.
    void refuse(const boost::beast::error_code& ec);
    void busy(std::string why);
    void reply(ApiReply reply, bool keepAlive);
    void onWrite(bool keepAlive, boost::beast::error_code ec, std::size_t);
    void releaseBody();
    void leaveAccount();
    // Stops sending, then reads what the client still sends for a moment before closing, so
    // that it sees the answer instead of a reset.
    void drain();
    void onDrain(boost::beast::error_code ec, std::size_t bytes);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    ConnectionShared& shared_;
    std::string address_;
    bool overLimit_;
    bool counted_;
    std::optional<RequestParser> parser_;
    RequestPlan plan_;
    std::uint64_t charged_ = 0;  // of the body budget and the shares, for this request's body
    std::string chargedTo_;      // the account charged, if any
    std::string entered_;        // the account whose request count holds this request
    HttpResponse res_;
    boost::beast::http::response<boost::beast::http::empty_body> continue_;
    std::string account_;
    Clock::time_point started_;
    Clock::time_point bodyStarted_;
    std::uint64_t bodyRead_ = 0;
    std::array<char, 4 * 1024> drainBuf_{};
    std::size_t drained_ = 0;
    std::chrono::milliseconds drainTime_{2000};
};

}  // namespace caseroll::server
