#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace caseroll::server::test {

struct CrowdAnswer {
    int status = -1;          // -1: none came before the deadline
    double milliseconds = 0;  // from the start of the connect to the whole answer
};

// Opens one connection for each request, all at once, sends the request's bytes and reads
// one answer; the answers in the order of the requests.
std::vector<CrowdAnswer> sendAllAtOnce(std::uint16_t port, const std::vector<std::string>& requests,
                                       std::chrono::milliseconds deadline);

}  // namespace caseroll::server::test
