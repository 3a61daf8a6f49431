#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace caseroll {

// Longest text drawn for one message or name, in characters.
inline constexpr std::size_t kChatTextLimit = 1000;

// Text from the network made fit to draw as plain text: invalid UTF-8 becomes U+FFFD, control
// characters (line breaks and tabs included, so no message can fake a line of the log) are
// dropped, and what passes `limit` characters is cut and ends in an ellipsis.
std::string drawableChatText(std::string_view raw, std::size_t limit = kChatTextLimit);

}  // namespace caseroll
