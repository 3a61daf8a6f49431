// caseroll-artgen: draws every picture the game loads.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "contact_sheet.hpp"
#include "generate.hpp"

namespace fs = std::filesystem;
namespace tools = caseroll::tools;

namespace {

// An empty path means the option wasn't given. data and out belong to one mode, sheet and
// sheet_from to the other.
struct Options {
    fs::path data;
    fs::path out;
    fs::path sheet;       // --contact-sheet FILE
    fs::path sheet_from;  // --from DIR
};

constexpr std::string_view kUsage =
    "usage: caseroll-artgen --data DIR --out DIR\n"
    "       caseroll-artgen --contact-sheet FILE --from DIR\n";

tools::Result<Options> parse_args(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option takes a value, and this is tested before the name: an unknown option at the
        // end is reported as a missing value.
        if (i + 1 >= argc) return tools::Error{"missing value after " + std::string(arg) + "\n"};
        // Moving i here skips the value, so the loop sees just option names. A repeated option
        // keeps its last value.
        const fs::path value = argv[++i];
        if (arg == "--data")
            o.data = value;
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--contact-sheet")
            o.sheet = value;
        else if (arg == "--from")
            o.sheet_from = value;
        else
            return tools::Error{"unknown option " + std::string(arg) + "\n"};
    }
    const bool generate = !o.data.empty() && !o.out.empty();
    const bool sheet = !o.sheet.empty() && !o.sheet_from.empty();
    // Exactly one mode must have both its paths. No arguments give false and false, two full pairs
    // give true and true, and both cases return the usage text.
    if (generate == sheet) return tools::Error{std::string(kUsage)};
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse_args(argc, argv);
    if (!options) {
        // Messages from parse_args bring their own newline, unlike the ones printed below. Exit
        // code 2 means a bad command line, 1 a failed run.
        std::fprintf(stderr, "caseroll-artgen: %s", options.error().c_str());
        return 2;
    }
    if (!options->sheet.empty()) {
        if (auto st = caseroll::artgen::write_contact_sheet(options->sheet_from, options->sheet)) {
            std::fprintf(stderr, "caseroll-artgen: %s\n", st->message.c_str());
            return 1;
        }
        return 0;
    }
    // hardware_concurrency may return 0, which run_jobs raises to 1.
    auto written = caseroll::artgen::generate_all(options->data, options->out,
                                                  std::thread::hardware_concurrency());
    if (!written) {
        std::fprintf(stderr, "caseroll-artgen: %s\n", written.error().c_str());
        return 1;
    }
    std::printf("caseroll-artgen: wrote %zu pictures to %s\n", *written, options->out.c_str());
    return 0;
}
