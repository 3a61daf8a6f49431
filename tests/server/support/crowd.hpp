#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace caseroll::server::test {

// Opens one connection for each request, all at once, sends the request's bytes and reads
// one answer: the answers' statuses in order, -1 where none came before the deadline.
std::vector<int> sendAllAtOnce(std::uint16_t port, const std::vector<std::string>& requests,
                               std::chrono::milliseconds deadline);

}  // namespace caseroll::server::test
