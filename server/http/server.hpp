#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "api/router.hpp"
#include "config/settings.hpp"
#include "util/log.hpp"
#include "util/result.hpp"

namespace caseroll::server {

// What all connections of one server share; it outlives every session.
struct ConnectionShared {
    ConnectionShared(const Settings& s, const Router& r, Logger& l)
        : settings(s), router(r), log(l) {}

    const Settings& settings;
    const Router& router;
    Logger& log;
    boost::asio::thread_pool* storage = nullptr;  // the storage executor
    std::atomic<std::size_t> open{0};             // connections counted against the limit
    std::mutex addressMutex;
    std::unordered_map<std::string, std::size_t> perAddress;

    // Charges body bytes that arrived to the budget, to their client address and to their
    // account (empty: none known); false, charging nothing, when the budget or one of the two
    // shares would be passed.
    bool chargeBody(const std::string& address, const std::string& account, std::uint64_t bytes);
    void releaseBody(const std::string& address, const std::string& account, std::uint64_t bytes);
    // Counts a request of the account being read or handled; false beyond the account's share.
    bool enterAccount(const std::string& account);
    void leaveAccount(const std::string& account);
    std::uint64_t bodyBytes();

private:
    std::mutex shareMutex_;
    std::uint64_t bodyBytes_ = 0;
    std::unordered_map<std::string, std::uint64_t> bodyByAddress_, bodyByAccount_;
    std::unordered_map<std::string, std::size_t> requestsByAccount_;
};

// The HTTP/1.1 listener. A few network threads accept, read, check and answer; they never
// wait on storage. Storage work runs on the storage executor, a pool of its own threads whose
// writes the store commits together.
class HttpServer {
public:
    HttpServer(const Settings& settings, const Router& router, Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0 picks a free one), starts the threads and answers the bound port.
    Result<std::uint16_t> start();
    void stop();

private:
    void accept();
    void runWorker();
    void trimLater();

    ConnectionShared shared_;  // first: sessions that die with the io_context still use it
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;  // spaces out accepts while the process is out of sockets
    boost::asio::steady_timer trim_;   // hands freed memory back to the system now and then
    std::vector<std::thread> threads_;
    // Last: its queued work holds sessions, which must go before the io_context does.
    std::unique_ptr<boost::asio::thread_pool> storage_;
};

}  // namespace caseroll::server
