/*
 * Reads the command line and starts one of four runs: a verification, a headless roll, a script or
 * the window. parse checks every argument before anything is loaded and explains a mistake on
 * stderr. runHeadless serves both verification and local rolls and prints its result as one JSON
 * line on stdout, while the other two runs get a SessionOptions built from the same Options.
 * Status 2 means unusable arguments or no display, and status 1 a headless run that failed.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "app/game_builder.hpp"
#include "app/headless.hpp"
#include "app/script_run.hpp"
#include "app/window_run.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "rules/contract_table.hpp"
#include "state/messages.hpp"

namespace {

// What parse read from the command line. A present verifySeed marks a verification; then either
// verifyContract is filled or openCase is set, depending on the CASE argument.
struct Options {
    bool headless = false;
    // --verify SERVER_SEED CLIENT_SEED NONCE CASE
    std::optional<caseroll::fair::Bytes32> verifySeed;
    std::string verifyClientSeed;
    std::uint64_t verifyNonce = 0;
    std::string verifyContract;  // CASE given as contract:RARITY or contract:RARITY*
    std::string script;
    bool offscreen = false;
    bool noServer = false;
    bool checkScreens = false;
    // Shared by --open-case and by --verify with a case number.
    std::optional<int> openCase;
    std::uint64_t seed = 0;
    // Tells --seed 0 from no --seed at all; without one the seed comes from random_device.
    bool seeded = false;
    std::string dataDir = CASEROLL_DATA_DIR;
    std::string assetDir = CASEROLL_ASSET_DIR;
    std::string backend;   // overrides the settings' backend address
    int chatPort = 0;      // overrides the settings' chat port
    std::string language;  // the system language the run reports
};

const char* kUsage =
    "usage: caseroll [--data DIR] [--assets DIR] [--backend URL] [--chat-port N]\n"
    "       caseroll --script FILE [--offscreen] [--seed S] [--lang LANGUAGE]\n"
    "                [--backend URL | --no-server] [--check-screens]\n"
    "       caseroll --headless --open-case K [--seed S]\n"
    "       caseroll --verify SERVER_SEED CLIENT_SEED NONCE CASE|contract:RARITY[*]\n";

// Accepts the text only if all of it is a decimal number: "12" passes, "12x" fails because strtoll
// stops at the x. A minus sign is accepted, so callers check the range themselves. out may be
// overwritten even when the result is false.
bool parseNumber(std::string_view text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll needs a terminating zero, which a string_view does not promise.
    const std::string s(text);
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// Goes through the arguments from left to right, so a repeated option keeps its last value.
// Returns nothing after printing the reason for the first mistake.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Fetches the value of the current option and moves the loop index onto it, so that it is
        // not read as an option itself. For "--seed 7" at index 1 it returns argv[2] and leaves i
        // at 2, and the loop goes on at 3.
        auto next = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "caseroll: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verify") {
            // The last of the four values sits at i + 4, which must be below argc: with --verify
            // at index 1, argc has to be at least 6. The values are read by offset and i stays put
            // until the end, so the messages can still quote them.
            if (i + 4 >= argc) {
                std::fprintf(stderr,
                             "caseroll: --verify needs SERVER_SEED CLIENT_SEED NONCE CASE\n");
                return std::nullopt;
            }
            // Malformed hex gives an empty optional, so verifySeed is set after this branch only
            // if the seed was readable.
            o.verifySeed = caseroll::fair::fromHex(argv[i + 1]);
            if (!o.verifySeed) {
                std::fprintf(stderr, "caseroll: the server seed must be 64 hex digits, not '%s'\n",
                             argv[i + 1]);
                return std::nullopt;
            }
            o.verifyClientSeed = argv[i + 2];
            if (!caseroll::fair::validClientSeed(o.verifyClientSeed)) {
                std::fprintf(stderr,
                             "caseroll: the client seed must be 1 to 64 printable ASCII "
                             "characters\n");
                return std::nullopt;
            }
            long long nonce = 0, k = 0;
            if (!parseNumber(argv[i + 3], nonce) || nonce < 0) {
                std::fprintf(stderr,
                             "caseroll: the nonce must be a whole number of 0 or more, not '%s'\n",
                             argv[i + 3]);
                return std::nullopt;
            }
            const std::string_view what = argv[i + 4];
            constexpr std::string_view kContract = "contract:";
            // The prefix is tested first, since text such as contract:pink is no number. What
            // follows its nine characters is the kind, so contract:pink* yields pink*.
            if (what.starts_with(kContract)) {
                const auto kind = caseroll::parseContractColumn(what.substr(kContract.size()));
                if (!kind) {
                    std::fprintf(stderr,
                                 "caseroll: --verify takes contract:RARITY with RARITY one of "
                                 "simple, aqua, blue, purple, pink (a * after it for StatTrack), "
                                 "not '%s'\n",
                                 argv[i + 4]);
                    return std::nullopt;
                }
                // Stored in the form contractColumn writes, which contractSeeded parses again
                // later.
                o.verifyContract = caseroll::contractColumn(kind->first, kind->second);
            } else if (!parseNumber(what, k) || k < 0 || k > 3) {
                std::fprintf(stderr,
                             "caseroll: --verify takes a case number from 0 to 3 or "
                             "contract:RARITY, not '%s'\n",
                             argv[i + 4]);
                return std::nullopt;
            } else {
                o.openCase = static_cast<int>(k);
            }
            // Negative values were refused above, so the cast keeps the number as it is.
            o.verifyNonce = static_cast<std::uint64_t>(nonce);
            // Skips the four values; the loop's own step then moves on to the next option, from 1
            // to 5 to 6.
            i += 4;
        } else if (a == "--open-case") {
            auto v = next();
            if (!v) return std::nullopt;
            if (!parseNumber(*v, n) || n < 0 || n > 3) {
                std::fprintf(stderr,
                             "caseroll: --open-case takes a case number from 0 to 3, not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            o.openCase = static_cast<int>(n);
        } else if (a == "--seed") {
            auto v = next();
            if (!v) return std::nullopt;
            if (!parseNumber(*v, n) || n < 0) {
                std::fprintf(stderr,
                             "caseroll: --seed takes a whole number of 0 or more, not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            o.seed = static_cast<std::uint64_t>(n);
            o.seeded = true;
        } else if (a == "--script") {
            auto v = next();
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--check-screens") {
            o.checkScreens = true;
        } else if (a == "--lang") {
            auto v = next();
            if (!v) return std::nullopt;
            // The value is looked up only to check the name; the name itself is what gets stored.
            if (!caseroll::systemValueOf(*v)) {
                std::fprintf(stderr,
                             "caseroll: --lang takes one of Russian, English, Chinese, Korean, "
                             "Japanese, Spanish, Portuguese, French, German, not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            o.language = *v;
        } else if (a == "--no-server") {
            o.noServer = true;
        } else if (a == "--data") {
            auto v = next();
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = next();
            if (!v) return std::nullopt;
            o.assetDir = *v;
        } else if (a == "--backend") {
            auto v = next();
            if (!v) return std::nullopt;
            // rfind from position 0 can match only at the very start, so this tests for the
            // prefix.
            if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
                std::fprintf(
                    stderr,
                    "caseroll: --backend takes an http:// or https:// address, not '%.*s'\n",
                    static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            // Slashes at the end are dropped, however many there are.
            o.backend = *v;
            while (!o.backend.empty() && o.backend.back() == '/') o.backend.pop_back();
        } else if (a == "--chat-port") {
            auto v = next();
            if (!v) return std::nullopt;
            // Port 0 is refused, which leaves 0 in Options free to mean that no port was given.
            if (!parseNumber(*v, n) || n < 1 || n > 65535) {
                std::fprintf(stderr,
                             "caseroll: --chat-port takes a port from 1 to 65535, not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return std::nullopt;
            }
            o.chatPort = static_cast<int>(n);
        } else if (a == "--help" || a == "-h") {
            // Ends the program at once with status 0, so arguments after --help are not looked at.
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "caseroll: unknown argument '%s'\n%s", argv[i], kUsage);
            return std::nullopt;
        }
    }
    // Combinations are checked after the loop because options may come in either order:
    // --open-case may follow --headless.
    if (o.headless && !o.openCase) {
        std::fprintf(stderr, "caseroll: --headless needs --open-case K\n%s", kUsage);
        return std::nullopt;
    }
    // Only runScript receives this flag, so with another run it would be silently ignored.
    if (o.checkScreens && o.script.empty()) {
        std::fprintf(stderr, "caseroll: --check-screens goes with --script FILE\n%s", kUsage);
        return std::nullopt;
    }
    if (o.noServer && o.script.empty()) {
        std::fprintf(stderr, "caseroll: --no-server goes with --script FILE\n%s", kUsage);
        return std::nullopt;
    }
    return o;
}

// Returns the exit status. It relies on parse: verifySeed is set whenever verifyContract is
// filled, and in the other cases openCase is set, so the optionals are dereferenced without a
// check.
int runHeadless(const Options& o) {
    using namespace caseroll;
    auto data = loadGameData(o.dataDir, o.assetDir);
    if (!data) {
        std::fprintf(stderr, "caseroll: %s\n", data.error().c_str());
        return 1;
    }
    // Comes before the case branch, since a contract verification also has verifySeed but need not
    // have openCase.
    if (!o.verifyContract.empty()) {
        const auto result = contractSeeded(*data, o.verifyContract, *o.verifySeed,
                                           o.verifyClientSeed, o.verifyNonce);
        if (!result) {
            std::fprintf(stderr, "caseroll: the contract's result is not in the catalogue\n");
            return 1;
        }
        std::printf("%s\n", contractJson(*result).c_str());
        return 0;
    }
    // A seeded drop is decided by its draw and the rules; only a local roll builds the game and
    // runs the strip to its stop.
    if (o.verifySeed) {
        const auto drop =
            drawSeeded(*data, *o.openCase, *o.verifySeed, o.verifyClientSeed, o.verifyNonce);
        if (!drop) {
            std::fprintf(stderr, "caseroll: the draw names no picture of the case\n");
            return 1;
        }
        std::printf("%s\n", dropJson(*drop).c_str());
        return 0;
    }
    const std::uint64_t seed = o.seeded ? o.seed : std::random_device{}();
    // The data is moved into the shared pointer here, so it must not be used below this point.
    auto game = buildGame(headlessServices(o.assetDir, seed, false),
                          std::make_shared<const GameData>(std::move(*data)));
    if (!game) {
        std::fprintf(stderr, "caseroll: %s\n", game.error().c_str());
        return 1;
    }
    // Uses the default limit of 120 seconds of game time; a strip still rolling then counts as a
    // failure.
    const auto drop = rollToStop(**game, *o.openCase);
    if (!drop) {
        std::fprintf(stderr, "caseroll: the strip did not come to rest on a cell\n");
        return 1;
    }
    std::printf("%s\n", dropJson(*drop).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A chat or backend connection the other side has closed fails its write with an error the
    // clients report; by default the signal of that write would end the game on the spot.
    std::signal(SIGPIPE, SIG_IGN);
    const auto options = parse(argc, argv);
    if (!options) return 2;
    // --verify takes this path without --headless. Both come before the script and window runs, so
    // a --script given along with them is not run.
    if (options->headless || options->verifySeed) return runHeadless(*options);
    caseroll::SessionOptions session;
    session.dataDir = options->dataDir;
    session.assetDir = options->assetDir;
    session.backend = options->backend;
    session.chatPort = options->chatPort;
    session.language = options->language;
    // A machine without a display counts as offscreen even when the option was not given. A script
    // carries on that way, while a window run stops below with status 2.
    session.offscreen = options->offscreen || caseroll::sdl::noDisplay();
    session.server = !options->noServer;
    session.seed = options->seeded ? options->seed : std::random_device{}();
    if (!options->script.empty()) {
        session.scripted = true;
        return caseroll::runScript(session, options->script, options->checkScreens);
    }
    if (session.offscreen) {
        std::fprintf(stderr,
                     "caseroll: no display to open a window on; use --script FILE or --headless\n");
        return 2;
    }
    return caseroll::runWindow(session);
}
