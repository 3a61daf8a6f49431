#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

namespace caseroll {

// The game's debug log. Keeps the recent lines so tests and the debug overlay can read them.
class DebugLog {
public:
    explicit DebugLog(bool echoToStderr = false, std::size_t keep = 2000)
        : echo_(echoToStderr), keep_(keep) {}

    void write(std::string_view line) {
        if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        lines_.emplace_back(line);
        if (lines_.size() > keep_) lines_.pop_front();
    }
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const {
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

private:
    bool echo_;
    std::size_t keep_;
    std::deque<std::string> lines_;
};

}  // namespace caseroll
