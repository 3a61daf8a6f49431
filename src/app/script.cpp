/*
 * Turns script text into a list of commands, with syntax and number ranges checked before anything
 * runs. parseScript cuts the text into lines, drops blank and comment lines and hands each other
 * line to parseLine. That looks the first word up with kindOf and then takes the arguments the
 * kind calls for from a Words cursor. Reading moves the cursor on, so the order of reads decides
 * which word becomes the name and which the argument. The first bad line ends the parse with an
 * error and no commands.
 */
#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <optional>

namespace caseroll {

namespace {

using Kind = ScriptCommand::Kind;

// A cursor over one line: what a read takes is cut off the front of rest. It only views the line,
// so the script text must outlive it; the words it hands out are copies.
struct Words {
    std::string_view rest;

    void skipSpace() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    }
    bool empty() {
        skipSpace();
        return rest.empty();
    }
    // The next word, or a "quoted phrase"; nothing when the line is used up or a quote is open.
    std::optional<std::string> next() {
        skipSpace();
        if (rest.empty()) return std::nullopt;
        // For "big case" 2 the word is big case, and rest is left at the space before the 2. There
        // is no escape, so a quoted phrase cannot hold a double quote itself.
        if (rest.front() == '"') {
            const auto close = rest.find('"', 1);
            // An open quote leaves rest as it was, so a later empty() still sees the unread text.
            if (close == std::string_view::npos) return std::nullopt;
            std::string w(rest.substr(1, close - 1));
            rest.remove_prefix(close + 1);
            return w;
        }
        const auto end = rest.find_first_of(" \t");
        std::string w(rest.substr(0, end));
        // The last word on a line has no blank after it; end is then npos, which must not reach
        // remove_prefix.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        return w;
    }
    // Everything left, trimmed; a quoted remainder loses its quotes.
    std::string remainder() {
        skipSpace();
        std::string_view r = rest;
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.remove_suffix(1);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        // Only the outer pair goes: "a" "b" becomes a" "b.
        if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
        rest = {};
        return std::string(r);
    }
};

std::optional<Kind> kindOf(std::string_view w) {
    static const std::pair<std::string_view, Kind> kinds[] = {{"press", Kind::Press},
                                                              {"type", Kind::Type},
                                                              {"wait", Kind::Wait},
                                                              {"frames", Kind::Frames},
                                                              {"screenshot", Kind::Screenshot},
                                                              {"screenshot-of", Kind::ScreenshotOf},
                                                              {"quit", Kind::Quit},
                                                              {"call", Kind::Call},
                                                              {"print-drop", Kind::PrintDrop},
                                                              {"print-rect", Kind::PrintRect},
                                                              {"print-text", Kind::PrintText},
                                                              {"set-pref", Kind::SetPref},
                                                              {"wait-shown", Kind::WaitShown},
                                                              {"wait-hidden", Kind::WaitHidden},
                                                              {"wait-text", Kind::WaitText}};
    for (const auto& [name, k] : kinds)
        if (name == w) return k;
    if (w == "press-if-shown") return Kind::PressIfShown;
    return std::nullopt;
}

// Longest a single wait may run, in seconds of game time.
constexpr double kMaxWait = 3600;

Error at(int line, const std::string& message) {
    return Error{"line " + std::to_string(line) + ": " + message};
}

Result<ScriptCommand> parseLine(std::string_view line, int number) {
    Words words{line};
    // parseScript passes no blank line, so getting no word here can only mean an open quote.
    const auto first = words.next();
    if (!first) return at(number, "unreadable command (an open quote?)");
    const std::string word = *first;
    const auto kind = kindOf(word);
    if (!kind) return at(number, "unknown command '" + word + "'");
    ScriptCommand c;
    c.kind = *kind;
    c.line = number;
    // Reads the next word into c.name. An empty "" is refused just like a missing word, and the
    // message starts with the command as it was typed.
    auto needName = [&](const char* what) -> Status {
        auto n = words.next();
        if (!n || n->empty()) return at(number, word + " needs " + what);
        c.name = *n;
        return Ok{};
    };
    switch (c.kind) {
        case Kind::Press:
        case Kind::PressIfShown:
        case Kind::Call:
            if (auto st = needName(c.kind == Kind::Call ? "an operation" : "a control name"); !st)
                return Error{st.error()};
            if (!words.empty()) {
                c.arg = words.remainder();
                c.hasArg = true;
            }
            break;
        case Kind::Type:
            if (auto st = needName("a text input name"); !st) return Error{st.error()};
            // The text may be empty: type NAME alone parses, with hasArg set and an empty arg.
            c.arg = words.remainder();
            c.hasArg = true;
            break;
        case Kind::Wait: {
            const std::string s = words.remainder();
            double v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            // from_chars stops at the first character it cannot use, so comparing end refuses 5s.
            // It does accept nan, which would slip through both range comparisons, hence the
            // isfinite test.
            if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) ||
                v < 0 || v > kMaxWait)
                return at(number, "wait takes a number of seconds from 0 to 3600, not '" + s + "'");
            c.seconds = v;
            return c;
        }
        case Kind::Frames: {
            const std::string s = words.remainder();
            long v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            // With 2.5 the parse stops at the point and end falls short, so fractions are refused.
            // A number too large for long shows up in ec.
            if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0 ||
                v > 1000000)
                return at(number, "frames takes a whole number from 0 to 1000000, not '" + s + "'");
            c.frames = v;
            return c;
        }
        case Kind::Screenshot:
            if (auto st = needName("a file path"); !st) return Error{st.error()};
            // The element is optional. If its quote is open, next() gives nothing but the text
            // stays in rest, and the check after the switch reports it.
            if (auto only = words.next()) {
                c.arg = *only;
                c.hasArg = true;
            }
            break;
        case Kind::ScreenshotOf:
            if (auto st = needName("a file path"); !st) return Error{st.error()};
            if (auto only = words.next()) {
                c.arg = *only;
                c.hasArg = true;
            } else {
                return at(number, "screenshot-of needs an element name after the path");
            }
            break;
        case Kind::PrintRect:
        case Kind::PrintText:
            if (auto st = needName("an element name"); !st) return Error{st.error()};
            break;
        case Kind::SetPref:
            if (auto st = needName("a key"); !st) return Error{st.error()};
            c.arg = words.remainder();
            c.hasArg = true;
            return c;
        case Kind::WaitShown:
        case Kind::WaitHidden: {
            if (auto st = needName("an element name"); !st) return Error{st.error()};
            // The limit when none is given; a line that ends after the name returns with it.
            c.seconds = 60;
            if (words.empty()) return c;
            const std::string s = words.remainder();
            double v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v <= 0 ||
                v > kMaxWait)
                return at(number, word + " waits from 0 to 3600 seconds, not '" + s + "'");
            c.seconds = v;
            return c;
        }
        case Kind::WaitText: {
            if (auto st = needName("an element name"); !st) return Error{st.error()};
            // One word only, unlike type: wait-text title Big win takes Big and then fails on win,
            // so a text with spaces needs quotes.
            auto t = words.next();
            if (!t || t->empty()) return at(number, word + " needs a text to wait for");
            c.arg = *t;
            c.hasArg = true;
            c.seconds = 60;
            break;
        }
        case Kind::Quit:
        case Kind::PrintDrop:
            break;
    }
    // Catches leftovers of the kinds that break out of the switch. Those that return early have
    // already used up the line.
    if (!words.empty())
        return at(number, word + " takes no more than that, not '" + words.remainder() + "'");
    return c;
}

}  // namespace

Result<std::vector<ScriptCommand>> parseScript(std::string_view text) {
    std::vector<ScriptCommand> out;
    int number = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Steps past the newline as well. A last line without one takes all that is left, which
        // ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Counted before blank and comment lines are skipped, so error messages agree with the
        // line numbers an editor shows.
        ++number;
        // Scripts saved with CRLF line ends leave a carriage return, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Words probe{line};
        // empty() also strips the leading blanks, so it has to come first: front() needs a
        // character to read, and an indented # is then seen as a comment.
        if (probe.empty() || probe.rest.front() == '#') continue;
        auto c = parseLine(probe.rest, number);
        if (!c) return Error{c.error()};
        out.push_back(std::move(*c));
    }
    return out;
}

}  // namespace caseroll
