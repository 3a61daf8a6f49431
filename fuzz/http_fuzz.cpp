// The server's HTTP request handling: the input is sent as raw bytes over loopback to the real
// server (its listener, sessions, parser, router and storage), and the answer is read back.
// "@TOKEN@" and "@ID@" in the input become a live session token and its account, so requests
// get past the session check. Faults besides crashes: no answer at all, an answer that is not
// HTTP, and a 500 (the handler threw or storage failed).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/server.hpp"
#include "support/server_stack.hpp"

using namespace caseroll;
using namespace caseroll::server;

namespace {

// Longer than any of the server's own timeouts here: past it the server is stuck.
constexpr int kAnswerSeconds = 10;

struct Harness {
    fuzz::ServerStack stack;
    std::unique_ptr<HttpServer> http;
    std::uint16_t port = 0;

    Harness() {
        Settings& s = stack.settings();
        s.readTimeout = std::chrono::seconds(3);
        s.idleTimeout = std::chrono::seconds(3);
        http = std::make_unique<HttpServer>(s, stack.router(), stack.log());
        auto p = http->start();
        if (!p) fuzz::fault("the server did not start: " + p.error());
        port = p.value();
    }
};

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The whole answer, or nothing when the server kept the connection open past the deadline.
std::optional<std::string> roundTrip(std::uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fuzz::fault(std::string("socket: ") + std::strerror(errno));
    timeval tv{kAnswerSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // libFuzzer's timer signal may cut the call short; the connection goes on regardless.
        pollfd p{fd, POLLOUT, 0};
        int err = errno;
        socklen_t len = sizeof err;
        if (err == EINTR) {
            while (poll(&p, 1, kAnswerSeconds * 1000) < 0 && errno == EINTR) {
            }
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        }
        if (err != 0) fuzz::fault(std::string("connect: ") + std::strerror(err));
    }
    // The server may answer and stop reading before all is sent; the answer still counts.
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    std::optional<std::string> answer(std::in_place);
    char buf[16 * 1024];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            answer->append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) answer.reset();
        break;  // closed (or reset after the answer)
    }
    // Closing with a reset leaves no TIME_WAIT behind, so a long run keeps its ports.
    linger off{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    close(fd);
    return answer;
}

// Walks the answers one by one while they can be told apart (an answer to HEAD has a length
// but no body, so the walk stops at the first one that does not fit).
void checkAnswers(std::string_view answer) {
    bool first = true;
    while (!answer.empty()) {
        if (!answer.starts_with("HTTP/1.1 ") && !answer.starts_with("HTTP/1.0 ")) {
            if (first)
                fuzz::fault("an answer that is not HTTP: " + std::string(answer.substr(0, 80)));
            return;
        }
        first = false;
        int status = 0;
        std::from_chars(answer.data() + 9, answer.data() + std::min<std::size_t>(answer.size(), 12),
                        status);
        if (status == 500) fuzz::fault("the server answered 500: " + std::string(answer));
        const std::size_t end = answer.find("\r\n\r\n");
        if (end == std::string_view::npos) return;
        const std::string_view head = answer.substr(0, end);
        std::size_t length = 0;
        for (std::string_view key : {"\r\nContent-Length: ", "\r\ncontent-length: "})
            if (const auto at = head.find(key); at != std::string_view::npos)
                std::from_chars(head.data() + at + key.size(), head.data() + head.size(), length);
        if (answer.size() - end - 4 < length) return;
        answer.remove_prefix(end + 4 + length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    std::string request(reinterpret_cast<const char*>(data), size);
    replaceAll(request, "@TOKEN@", harness.stack.token());
    replaceAll(request, "@ID@", harness.stack.accountId());
    auto answer = roundTrip(harness.port, request);
    if (!answer) {
        // Once more on a new connection: a hang the request causes comes back, a stall of a
        // crowded machine does not.
        answer = roundTrip(harness.port, request);
        if (!answer) fuzz::fault("the server kept the connection open without answering, twice");
        std::fprintf(stderr,
                     "caseroll fuzz: an answer took over %d s; the same request sent again "
                     "was answered\n",
                     kAnswerSeconds);
    }
    checkAnswers(*answer);
    return 0;
}
