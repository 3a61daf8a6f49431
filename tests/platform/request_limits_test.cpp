#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/net/curl_http.hpp"

namespace caseroll {
namespace {

using namespace std::chrono_literals;

// How a misbehaving server answers every request it gets.
enum class Answer {
    Fine,        // a short answer, at once
    HugeLength,  // says 4 GB up front, then sends without end
    HugeStream,  // says no length and sends without end
    Drip,        // one byte a second
    Never,       // reads the request and says nothing
};

// One loopback listener answering in one way, on a thread of its own.
class BadServer {
public:
    explicit BadServer(Answer answer) : answer_(answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~BadServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    bool waitReadable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    // Sends all of `s` unless the client went or the test ends.
    bool sendAll(int fd, const std::string& s) {
        std::size_t done = 0;
        while (done < s.size() && !stop_) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return done == s.size();
    }
    void run() {
        while (waitReadable(listener_)) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            serve(fd);
            ::close(fd);
        }
    }
    void serve(int fd) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitReadable(fd)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        const std::string chunk(64 << 10, 'x');
        switch (answer_) {
            case Answer::Fine:
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                return;
            case Answer::HugeLength:
                if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n")) return;
                while (sendAll(fd, chunk)) {
                }
                return;
            case Answer::HugeStream:
                if (!sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
                while (sendAll(fd, chunk)) {
                }
                return;
            case Answer::Drip:
                if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
                while (!stop_ && sendAll(fd, "x"))
                    for (int i = 0; i < 20 && !stop_; ++i) std::this_thread::sleep_for(50ms);
                return;
            case Answer::Never:
                while (!stop_) std::this_thread::sleep_for(50ms);
                return;
        }
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Case {
    const char* name;
    Answer answer;
    RequestLimits limits;
    const char* error;  // empty: the answer arrives
};

// Each limit trips for the server that breaks it and says which one it was, and a refused
// answer never holds more than the body limit in memory. The only bound on time is the loop's
// own, far above every time-out here, so a loaded machine changes nothing.
TEST(RequestLimits, EachMisbehavingServerEndsWithTheLimitItBroke) {
    const Case cases[] = {
        {"fine", Answer::Fine, {5'000, 1, 60, 1 << 20}, ""},
        {"4 GB said up front",
         Answer::HugeLength,
         {60'000, 1, 60, 1 << 20},
         "the answer was larger than 1 MB"},
        {"4 GB without a length",
         Answer::HugeStream,
         {60'000, 1, 60, 1 << 20},
         "the answer was larger than 1 MB"},
        {"1 byte a second",
         Answer::Drip,
         {60'000, 100, 2, 1 << 20},
         "the answer stalled: under 100 bytes a second for 2 s"},
        {"never", Answer::Never, {2'000, 1, 60, 1 << 20}, "no answer within 2 s"},
    };
    auto made = CurlHttp::create();
    ASSERT_TRUE(made) << made.error();
    CurlHttp& http = **made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadServer server(c.answer);
        const long before = residentKb();
        long peak = before;
        auto r = http.get(server.url(), {}, c.limits);
        const auto giveUp = std::chrono::steady_clock::now() + 5min;
        while (!r->done && std::chrono::steady_clock::now() < giveUp) {
            http.step();
            peak = std::max(peak, residentKb());
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(r->done) << "no end to the request";
        EXPECT_EQ(r->error, c.error);
        if (*c.error) {
            EXPECT_TRUE(r->body.empty());
        }
        EXPECT_LT(peak - before, 100 << 10) << "kB more held while the answer came";
    }
}

}  // namespace
}  // namespace caseroll
