#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace caseroll::server::test {

// Writes the bytes on a fresh connection, ends its sending side and returns everything the
// server sends back until it closes (or ten seconds pass).
std::string rawExchange(std::uint16_t port, std::string_view bytes);

// A connection that stays open, for filling the server's connection limit; it may send the
// start of a request it never finishes.
class IdleConnection {
public:
    explicit IdleConnection(std::uint16_t port, std::string_view firstBytes = {});
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;
    bool connected() const { return fd_ >= 0; }

    // What the server sent so far, waiting up to `ms` for the first of it.
    std::string received(int ms);
    // Whether the server closed the connection within `ms`, reading past what it sent.
    bool closedWithin(int ms);

private:
    int fd_ = -1;
};

// The process's resident memory in bytes, from /proc.
std::size_t residentBytes();

// Raises the open-file limit to its hard maximum, for tests that hold thousands of sockets.
void raiseFileLimit();

}  // namespace caseroll::server::test
