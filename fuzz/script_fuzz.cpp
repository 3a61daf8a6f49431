// The input-script parser: any text is either refused with a message naming a line or read into
// commands that stay within the parser's own bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/script.hpp"

using namespace caseroll;

namespace {

[[noreturn]] void fail(const char* what, int line) {
    std::fprintf(stderr, "script fuzz: %s (line %d)\n", what, line);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto script = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script) {
        if (script.error().rfind("line ", 0) != 0) fail("an error that names no line", 0);
        return 0;
    }
    int last = 0;
    for (const ScriptCommand& c : script.value()) {
        if (c.line <= last) fail("commands out of line order", c.line);
        last = c.line;
        if (!(c.seconds >= 0 && c.seconds <= 3600)) fail("a wait outside 0 to 3600 s", c.line);
        if (c.frames < 0 || c.frames > 1000000) fail("a frame count out of range", c.line);
    }
    return 0;
}
