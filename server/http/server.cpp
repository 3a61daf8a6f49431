#include "http/server.hpp"

#include <boost/asio/strand.hpp>
#include <exception>

#include "http/session.hpp"

namespace caseroll::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

unsigned workerCount(const Settings& s) {
    return s.threads ? s.threads : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

HttpServer::HttpServer(const Settings& settings, RequestHandler handler, Logger& log)
    : shared_{settings, std::move(handler), log},
      ioc_(static_cast<int>(workerCount(settings))),
      acceptor_(asio::make_strand(ioc_)),
      retry_(acceptor_.get_executor()) {}

HttpServer::~HttpServer() {
    stop();
}

Result<std::uint16_t> HttpServer::start() {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(shared_.settings.bind, ec);
    if (ec) return Error{"bad bind address " + shared_.settings.bind};
    const tcp::endpoint endpoint{address, shared_.settings.port};
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return Error{"cannot listen on " + shared_.settings.bind + ":" +
                     std::to_string(shared_.settings.port) + ": " + ec.message()};
    const std::uint16_t port = acceptor_.local_endpoint(ec).port();
    if (ec) return Error{"cannot read the bound port: " + ec.message()};
    accept();
    for (unsigned i = 0; i < workerCount(shared_.settings); ++i)
        threads_.emplace_back([this] { runWorker(); });
    return port;
}

void HttpServer::stop() {
    ioc_.stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void HttpServer::accept() {
    acceptor_.async_accept(
        asio::make_strand(ioc_), [this](boost::system::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) {
                // Over the limit the connection still gets a 503, so the client learns why.
                const bool over = shared_.open.fetch_add(1) >= shared_.settings.maxConnections;
                std::make_shared<Session>(std::move(socket), shared_, over)->run();
                accept();
                return;
            }
            shared_.log.message(LogLevel::Warn, "accept", ec.message());
            retry_.expires_after(std::chrono::milliseconds(50));
            retry_.async_wait([this](boost::system::error_code waitEc) {
                if (!waitEc) accept();
            });
        });
}

void HttpServer::runWorker() {
    for (;;) {
        try {
            ioc_.run();
            return;
        } catch (const std::exception& e) {
            shared_.log.message(LogLevel::Error, "worker", e.what());
        } catch (...) {
            shared_.log.message(LogLevel::Error, "worker", "unknown exception");
        }
    }
}

}  // namespace caseroll::server
