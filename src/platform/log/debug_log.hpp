#pragma once

#include <algorithm>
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

    void write(std::string_view line) { keep(bounded(line)); }
    // A heading and a text that may be large (a server's answer): the line is cut before it is
    // joined, so a record of megabytes is not copied whole to keep its first 4 KB.
    void write(std::string_view head, std::string_view text) {
        const std::size_t room =
            kLongestLine + 1 > head.size() ? kLongestLine + 1 - head.size() : 0;
        std::string line(head);
        line += text.substr(0, room);
        keep(bounded(line, head.size() + text.size()));
    }
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const {
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

private:
    void keep(std::string line) {
        if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
        lines_.push_back(std::move(line));
        if (lines_.size() > keep_) lines_.pop_front();
    }

    // `whole` is the length of the line `line` starts, when only its start is at hand.
    static std::string bounded(std::string_view line, std::size_t whole = 0) {
        whole = std::max(whole, line.size());
        if (whole <= kLongestLine) return std::string(line);
        std::size_t cut = kLongestLine;
        // Never end inside a UTF-8 character: back off over its continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        return std::string(line.substr(0, cut)) + "... (" + std::to_string(whole - cut) +
               " more bytes)";
    }

    bool echo_;
    std::size_t keep_;
    std::deque<std::string> lines_;
};

}  // namespace caseroll
