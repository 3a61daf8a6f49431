/*
 * Sends many HTTP requests over parallel loopback connections and records the status and time of
 * each answer. Every request gets a Visitor, which connects, writes and reads one response as a
 * chain of callbacks, and sendAllAtOnce() drives them all on the calling thread, so they share no
 * locks. A visitor that fails on the way leaves its CrowdAnswer at the defaults.
 */
#include "support/crowd.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>

namespace caseroll::server::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Each pending callback holds a shared pointer to its visitor, which keeps the stream, buffer and
// response alive while an operation uses them. start() therefore needs an object already owned by
// a shared_ptr.
struct Visitor : std::enable_shared_from_this<Visitor> {
    Visitor(asio::io_context& ioc, const std::string& request, CrowdAnswer& answer)
        : stream(ioc), request(request), answer(answer) {}

    void start(std::uint16_t port, std::chrono::milliseconds deadline) {
        started = std::chrono::steady_clock::now();
        // Set once and not renewed, so a single deadline covers connect, write and read together:
        // with 5 s allowed, a connect that takes 1 s leaves 4 s for the rest.
        stream.expires_after(deadline);
        stream.async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port),
                             [self = shared_from_this()](beast::error_code ec) {
                                 if (ec) return;
                                 asio::async_write(self->stream, asio::buffer(self->request),
                                                   [self](beast::error_code wec, std::size_t) {
                                                       // A refusing server may close before taking
                                                       // it all.
                                                       (void)wec;
                                                       // Reading goes on even after a failed write, since a
                                                       // refusal may already have arrived.
                                                       self->read();
                                                   });
                             });
    }
    void read() {
        http::async_read(stream, buffer, response,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return;
                             self->answer.status = self->response.result_int();
                             self->answer.milliseconds =
                                 std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - self->started)
                                     .count();
                         });
    }

    beast::tcp_stream stream;
    // Both references point into vectors that must outlive the run and must not be resized during
    // it.
    const std::string& request;
    CrowdAnswer& answer;
    std::chrono::steady_clock::time_point started;
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
};

}  // namespace

std::vector<CrowdAnswer> sendAllAtOnce(std::uint16_t port, const std::vector<std::string>& requests,
                                       std::chrono::milliseconds deadline) {
    // Sized up front, because the visitors keep references to its elements.
    std::vector<CrowdAnswer> statuses(requests.size());
    asio::io_context ioc;
    // Every client keeps its connection open until the whole crowd has its answers, as kept-alive
    // clients do, so the crowd is as large at the server however fast the first are served.
    std::vector<std::shared_ptr<Visitor>> crowd;
    crowd.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        crowd.push_back(std::make_shared<Visitor>(ioc, requests[i], statuses[i]));
        crowd.back()->start(port, deadline);
    }
    // Returns once no operation is pending, that is, when each visitor has its answer, has failed
    // or has run out of time.
    ioc.run();
    return statuses;
}

}  // namespace caseroll::server::test
