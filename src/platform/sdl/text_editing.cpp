/*
 * Edits UTF-8 text by whole code points while the caret stays a byte offset. Moving left or right
 * and deleting take their offsets from previousBoundary and nextBoundary, which skip continuation
 * bytes, so a multi-byte character is not split.
 */
#include "platform/sdl/text_editing.hpp"

namespace caseroll::sdl {

namespace {

// Continuation bytes have 10 as their top two bits.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!continuation(c)) ++n;
    return n;
}

// In "aé" (bytes 61 C3 A9), going back from 3 passes the continuation byte at 2 and stops at 1.
std::size_t previousBoundary(std::string_view s, std::size_t at) {
    if (at == 0) return 0;
    if (at > s.size()) return s.size();
    --at;
    while (at > 0 && continuation(s[at])) --at;
    return at;
}

std::size_t nextBoundary(std::string_view s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && continuation(s[at])) ++at;
    return at;
}

std::size_t TextEditor::clampCaret(std::size_t c) const {
    const std::string& t = input_.text;
    if (c >= t.size()) return t.size();
    while (c > 0 && continuation(t[c])) --c;
    return c;
}

// The limit counts code points but the cut is in bytes: with maxLength 5 and "abc" present, room
// is 2, so "déf" is cut after 3 bytes to "dé" and input_.cut is set.
void TextEditor::insert(std::string_view s) {
    std::string clean;
    for (char c : s)
        if (c != '\n' && c != '\r') clean += c;
    if (input_.maxLength > 0) {
        const std::size_t have = codePoints(input_.text);
        const std::size_t room = have >= static_cast<std::size_t>(input_.maxLength)
                                     ? 0
                                     : static_cast<std::size_t>(input_.maxLength) - have;
        std::size_t cut = 0, taken = 0;
        while (cut < clean.size() && taken < room) {
            cut = nextBoundary(clean, cut);
            ++taken;
        }
        if (cut < clean.size()) input_.cut = true;
        clean.resize(cut);
    }
    input_.text.insert(caret_, clean);
    caret_ += clean.size();
}

void TextEditor::backspace() {
    const std::size_t from = previousBoundary(input_.text, caret_);
    input_.text.erase(from, caret_ - from);
    caret_ = from;
}

// The caret stays put as the following character goes; at the end of the text nothing is removed.
void TextEditor::erase() {
    const std::size_t to = nextBoundary(input_.text, caret_);
    input_.text.erase(caret_, to - caret_);
}

void TextEditor::left() {
    caret_ = previousBoundary(input_.text, caret_);
}
void TextEditor::right() {
    caret_ = nextBoundary(input_.text, caret_);
}

}  // namespace caseroll::sdl
