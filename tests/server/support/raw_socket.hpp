#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace caseroll::server::test {

// Writes the bytes on a fresh connection and returns everything the server sends back until it
// closes (or ten seconds pass).
std::string rawExchange(std::uint16_t port, std::string_view bytes);

// A connection that stays open, for filling the server's connection limit.
class IdleConnection {
public:
    explicit IdleConnection(std::uint16_t port);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;
    bool connected() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace caseroll::server::test
