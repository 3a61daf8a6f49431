#include "chat/chat_text.hpp"

#include <algorithm>

#include "platform/util/utf8.hpp"

namespace caseroll {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `i` and moves past it. A malformed sequence yields one U+FFFD for
// its longest valid-looking start, as decoders usually do.
char32_t next(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int more = 0;
    char32_t c = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3, c = b & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= s.size()) return kReplacement;
        const auto n = static_cast<unsigned char>(s[i]);
        if ((n & 0xC0) != 0x80) return kReplacement;
        const char32_t grown = (c << 6) | (n & 0x3F);
        // Overlong forms, surrogates and values past U+10FFFF show on the second byte.
        if (k == 0) {
            const char32_t least = grown << (6 * (more - 1));
            if (least < min || (least >= 0xD800 && least <= 0xDFFF) || least > 0x10FFFF)
                return kReplacement;
        }
        c = grown;
        ++i;
    }
    return c;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string drawableChatText(std::string_view raw, std::size_t limit) {
    std::string out;
    out.reserve(std::min(raw.size(), limit * 4));
    std::size_t count = 0;
    for (std::size_t i = 0; i < raw.size();) {
        const char32_t c = next(raw, i);
        if (isControl(c)) continue;
        if (count == limit) {
            out += "\u2026";
            break;
        }
        appendUtf8(out, c);
        ++count;
    }
    return out;
}

}  // namespace caseroll
