/*
 * Listens for TCP connections, hands each to a Session and keeps the shared counts that limit
 * connections, body bytes and requests per account. Network threads run the io_context, while a
 * separate pool does the storage work. The body and request counts sit behind one mutex, and each
 * successful charge or entry must be undone once by its matching release.
 */
#include "http/server.hpp"

#include <malloc.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <exception>

#include "http/session.hpp"

namespace caseroll::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Network threads only parse and copy; more than a few just contend.
unsigned networkThreads(const Settings& s) {
    // hardware_concurrency may return 0 when the core count is unknown, which the clamp raises to
    // 1; 16 cores give 4. A configured count is used as it is.
    return s.threads ? s.threads : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace

// Charges all the totals or none: the limits are tested under one lock before any number grows.
// With the default 512 MiB budget the share is 64 MiB, so two 32 MiB bodies from one address just
// fit and one more byte is refused. An empty account is charged to the address alone.
bool ConnectionShared::chargeBody(const std::string& address, const std::string& account,
                                  std::uint64_t bytes) {
    const std::uint64_t share = settings.bodyShareBytes();
    std::lock_guard lock(shareMutex_);
    if (bodyBytes_ + bytes > settings.bodyBudget) return false;
    std::uint64_t& byAddress = bodyByAddress_[address];
    if (byAddress + bytes > share) {
        // operator[] has just created the entry if the address was new; dropping it at zero keeps
        // refused addresses from piling up in the map.
        if (byAddress == 0) bodyByAddress_.erase(address);
        return false;
    }
    if (!account.empty()) {
        std::uint64_t& byAccount = bodyByAccount_[account];
        if (byAccount + bytes > share) {
            if (byAccount == 0) bodyByAccount_.erase(account);
            if (byAddress == 0) bodyByAddress_.erase(address);
            return false;
        }
        byAccount += bytes;
    }
    byAddress += bytes;
    bodyBytes_ += bytes;
    return true;
}

// Needs the same address, account and byte count as the charge. The totals are unsigned, so
// releasing more than was charged would wrap them to huge values.
void ConnectionShared::releaseBody(const std::string& address, const std::string& account,
                                   std::uint64_t bytes) {
    std::lock_guard lock(shareMutex_);
    bodyBytes_ -= bytes;
    const auto drop = [bytes](auto& map, const std::string& key) {
        if (auto it = map.find(key); it != map.end() && (it->second -= bytes) == 0) map.erase(it);
    };
    drop(bodyByAddress_, address);
    if (!account.empty()) drop(bodyByAccount_, account);
}

// A true result must be followed by one leaveAccount; after false nothing was counted and nothing
// may be released.
bool ConnectionShared::enterAccount(const std::string& account) {
    std::lock_guard lock(shareMutex_);
    std::size_t& n = requestsByAccount_[account];
    if (n >= settings.maxRequestsPerAccount) return false;
    ++n;
    return true;
}

void ConnectionShared::leaveAccount(const std::string& account) {
    std::lock_guard lock(shareMutex_);
    if (auto it = requestsByAccount_.find(account);
        it != requestsByAccount_.end() && --it->second == 0)
        requestsByAccount_.erase(it);
}

std::uint64_t ConnectionShared::bodyBytes() {
    std::lock_guard lock(shareMutex_);
    return bodyBytes_;
}

// At least one storage thread is made even if the setting is 0. The retry timer shares the
// acceptor's strand, so its handler and the accept handler never run at the same time.
HttpServer::HttpServer(const Settings& settings, const Router& router, Logger& log)
    : shared_{settings, router, log},
      ioc_(static_cast<int>(networkThreads(settings))),
      acceptor_(asio::make_strand(ioc_)),
      retry_(acceptor_.get_executor()),
      trim_(ioc_),
      storage_(std::make_unique<asio::thread_pool>(std::max(1u, settings.storageThreads))) {
    shared_.storage = storage_.get();
}

HttpServer::~HttpServer() {
    stop();
}

Result<std::uint16_t> HttpServer::start() {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(shared_.settings.bind, ec);
    if (ec) return Error{"bad bind address " + shared_.settings.bind};
    const tcp::endpoint endpoint{address, shared_.settings.port};
    acceptor_.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec still holds the first failure when
    // the message is built.
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return Error{"cannot listen on " + shared_.settings.bind + ":" +
                     std::to_string(shared_.settings.port) + ": " + ec.message()};
    // With port 0 the system picks a free port, so the real one is read back from the socket.
    const std::uint16_t port = acceptor_.local_endpoint(ec).port();
    if (ec) return Error{"cannot read the bound port: " + ec.message()};
    // The first accept and the timer are queued before the threads start, because run() returns at
    // once when the io_context has no work.
    accept();
    trimLater();
    for (unsigned i = 0; i < networkThreads(shared_.settings); ++i)
        threads_.emplace_back([this] { runWorker(); });
    return port;
}

// Must not be called from a network thread, which would then try to join itself. A second call,
// such as the destructor's after an explicit stop, finds no threads left to join.
void HttpServer::stop() {
    ioc_.stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    // Storage work under way finishes (a save being committed is not cut off); its answer
    // goes nowhere, as the network has stopped.
    if (storage_) storage_->join();
}

void HttpServer::accept() {
    // Each socket gets a strand of its own, so one connection's handlers don't overlap while
    // different connections spread over the threads.
    acceptor_.async_accept(asio::make_strand(ioc_), [this](boost::system::error_code ec,
                                                           tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            boost::system::error_code peerEc;
            const auto peer = socket.remote_endpoint(peerEc);
            std::string address = peerEc ? std::string() : peer.address().to_string();
            // Over a limit the connection still gets a 503, so the client learns why. One
            // refused for its address's limit holds no slot of the global limit meanwhile, so
            // a client reconnecting at its limit locks out nobody else.
            bool overAddress = false;
            {
                std::lock_guard lock(shared_.addressMutex);
                overAddress =
                    ++shared_.perAddress[address] > shared_.settings.maxConnectionsPerAddress;
            }
            const bool counted = !overAddress;
            // fetch_add returns the count before this connection: at a limit of 1024, a previous
            // value of 1023 still gets in and 1024 doesn't. An overAddress connection skips the
            // increment, which `counted` tells the session.
            const bool over =
                overAddress || shared_.open.fetch_add(1) >= shared_.settings.maxConnections;
            std::make_shared<Session>(std::move(socket), shared_, std::move(address), over, counted)
                ->run();
            accept();
            return;
        }
        shared_.log.message(LogLevel::Warn, "accept", ec.message());
        // The pause keeps a lasting failure, such as running out of file descriptors, from turning
        // into a busy loop.
        retry_.expires_after(std::chrono::milliseconds(50));
        retry_.async_wait([this](boost::system::error_code waitEc) {
            if (!waitEc) accept();
        });
    });
}

// Bodies freed below malloc's mmap threshold stay in its arenas (one per busy thread); a trim
// every few seconds returns them after a burst. It runs on the storage executor, off the
// network threads.
void HttpServer::trimLater() {
    trim_.expires_after(std::chrono::seconds(5));
    trim_.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
#ifdef __GLIBC__
        asio::post(*storage_, [] { malloc_trim(0); });
#endif
        trimLater();
    });
}

// An exception from a handler leaves run(), so it is logged and run() is entered again; otherwise
// it would end the process. A normal return, as after stop(), ends the thread.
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
