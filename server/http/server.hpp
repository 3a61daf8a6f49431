#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "api/exchange.hpp"
#include "config/settings.hpp"
#include "util/log.hpp"
#include "util/result.hpp"

namespace caseroll::server {

// Must not throw; the session still catches anything that escapes and answers 500.
using RequestHandler = std::function<ApiReply(const ApiRequest&)>;

// What all connections of one server share; it outlives every session.
struct ConnectionShared {
    const Settings& settings;
    RequestHandler handler;
    Logger& log;
    std::atomic<std::size_t> open{0};
};

// The HTTP/1.1 listener: Asio with a pool of worker threads, one strand per connection.
class HttpServer {
public:
    HttpServer(const Settings& settings, RequestHandler handler, Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0 picks a free one), starts the threads and answers the bound port.
    Result<std::uint16_t> start();
    void stop();

private:
    void accept();
    void runWorker();

    ConnectionShared shared_;  // first: sessions that die with the io_context still use it
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;  // spaces out accepts while the process is out of sockets
    std::vector<std::thread> threads_;
};

}  // namespace caseroll::server
