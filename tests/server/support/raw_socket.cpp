#include "support/raw_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace caseroll::server::test {
namespace {

int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // The ten seconds bound each blocking send or recv, not the exchange as a whole.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

}  // namespace

std::string rawExchange(std::uint16_t port, std::string_view bytes) {
    const int fd = connectLoopback(port);
    if (fd < 0) return {};
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end
        // the test process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may stop reading once it has answered
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Nothing more will come, so the server need not wait for it before closing.
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buf[4096];
    ssize_t n;
    // Zero (closed) or a negative result (timeout or error) ends the loop, and what came before it
    // is still returned.
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        answer.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return answer;
}

IdleConnection::IdleConnection(std::uint16_t port, std::string_view firstBytes)
    : fd_(connectLoopback(port)) {
    if (fd_ >= 0 && !firstBytes.empty())
        (void)::send(fd_, firstBytes.data(), firstBytes.size(), MSG_NOSIGNAL);
}

std::string IdleConnection::received(int ms) {
    std::string out;
    if (fd_ < 0) return out;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return out;
    char buf[4096];
    // One read at most, so a longer answer comes back cut to 4096 bytes.
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) out.assign(buf, static_cast<std::size_t>(n));
    return out;
}

bool IdleConnection::closedWithin(int ms) {
    if (fd_ < 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[4096];
    for (;;) {
        // Recomputed each round, so a server that keeps sending cannot stretch the wait past the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        // 0 is an orderly close; an error such as a reset counts as closed too.
        if (n <= 0) return true;
    }
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    // statm counts in pages: with 4096-byte pages, 2560 resident pages make 10485760 bytes.
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// With the server in the same process both ends of a connection take a descriptor here, so a
// thousand clients can need two thousand.
void raiseFileLimit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

IdleConnection::~IdleConnection() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace caseroll::server::test
