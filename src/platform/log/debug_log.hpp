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

    // A line longer than this keeps its start and says how much was left out: answers such
    // as a whole record are logged, and 2,000 of them must not hold gigabytes.
    static constexpr std::size_t kLongestLine = 4096;

    void write(std::string_view line) {
        std::string kept = bounded(line);
        if (echo_) std::fprintf(stderr, "%s\n", kept.c_str());
        lines_.push_back(std::move(kept));
        if (lines_.size() > keep_) lines_.pop_front();
    }
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const {
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

private:
    static std::string bounded(std::string_view line) {
        if (line.size() <= kLongestLine) return std::string(line);
        std::size_t cut = kLongestLine;
        // Never end inside a UTF-8 character: back off over its continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        return std::string(line.substr(0, cut)) + "... (" + std::to_string(line.size() - cut) +
               " more bytes)";
    }

    bool echo_;
    std::size_t keep_;
    std::deque<std::string> lines_;
};

}  // namespace caseroll
