#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/scene/components.hpp"

namespace caseroll::sdl {

// Editing of a text input's UTF-8 text at a caret (a byte offset on a code point boundary).
// maxLength counts code points; 0 means no limit.
class TextEditor {
public:
    explicit TextEditor(TextInput& input) : input_(input) {}
    TextEditor(TextInput& input, std::size_t caret) : input_(input), caret_(clampCaret(caret)) {}

    std::size_t caret() const { return caret_; }
    // Inserts what fits of s (line breaks dropped) at the caret.
    void insert(std::string_view s);
    void backspace();
    void erase();
    void left();
    void right();
    void home() { caret_ = 0; }
    void end() { caret_ = input_.text.size(); }

private:
    std::size_t clampCaret(std::size_t c) const;
    TextInput& input_;
    std::size_t caret_ = input_.text.size();
};

std::size_t codePoints(std::string_view s);
// Byte offset of the code point boundary before / after `at`.
std::size_t previousBoundary(std::string_view s, std::size_t at);
std::size_t nextBoundary(std::string_view s, std::size_t at);

}  // namespace caseroll::sdl
