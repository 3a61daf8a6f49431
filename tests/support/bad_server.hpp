/*
 * Serves HTTP on the loopback address in one chosen way, from a plain answer to one that never
 * ends or never comes, and reads the process's memory use, so a test can watch how a client copes.
 * The constructor listens before it starts the thread, which then takes one connection at a time,
 * reads the request head and answers it. The waits run in slices of 50 ms that look at a shared
 * stop flag, which is how the destructor can end even an endless answer and join.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace caseroll::test {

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
        // The port stays zero, which asks the system for a free one, so servers in parallel tests
        // do not collide.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        // Overwrites the address with the bound one to learn the port the system gave; it is in
        // network byte order, hence ntohs.
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, since run() uses the listener at once. A client may connect even before
        // the thread runs: the backlog holds it.
        thread_ = std::thread([this] { run(); });
    }
    // The flag comes before the join, or the thread would not end; the listener is closed after
    // it, so the thread never polls a closed descriptor.
    ~BadServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }

private:
    bool waitReadable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            // Also true when the peer hung up, as poll reports that unasked; the accept or recv
            // that follows then finds out.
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
            // MSG_NOSIGNAL turns a client that hung up into an error result; without it SIGPIPE
            // could end the whole test process. A send may take only part of the text, so `done`
            // moves on by what was taken.
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        // False when the stop flag cut the sending short, which also ends the endless loops in
        // serve().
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
        // Searches all the text so far, as the blank line that ends the head may be split over two
        // reads. A request body is not waited for.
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
                // 4294967296 is 4 x 1024 x 1024 x 1024, one more than 32 unsigned bits can hold.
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
                // At one byte a second the promised 100000 bytes would take more than 27 hours, so
                // the answer does not complete within a test. The second is slept in 20 slices of
                // 50 ms to notice a stop soon.
                if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
                while (!stop_ && sendAll(fd, "x"))
                    for (int i = 0; i < 20 && !stop_; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return;
            case Answer::Never:
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return;
        }
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    // Set by the thread that destroys the server and read by the serving one, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The memory this process holds now, in kB.
inline long residentKb() {
    // Linux only. From a line such as "VmRSS:  5120 kB" the label's six characters are cut off,
    // and stol skips the blanks and stops at the unit, giving 5120.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    // Zero means the value could not be found, not that no memory is held.
    return 0;
}

}  // namespace caseroll::test
