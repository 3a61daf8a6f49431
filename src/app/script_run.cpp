/*
 * Takes one input script from file to exit status. It parses the text, starts a session, gives the
 * runner the screen check's data if asked, runs the commands and finishes the session before it
 * reports a failure. Input files that cannot be read give 2, while a session that does not start
 * or a run that fails gives 1.
 */
#include "app/script_run.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/script.hpp"
#include "app/script_runner.hpp"

namespace caseroll {

int runScript(const SessionOptions& options, const std::string& scriptPath, bool checkScreens) {
    std::ifstream in(scriptPath);
    if (!in) {
        std::fprintf(stderr, "caseroll: cannot read script %s\n", scriptPath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The whole script is checked before the game starts, so a typo costs no waiting.
    auto commands = parseScript(text.str());
    if (!commands) {
        std::fprintf(stderr, "caseroll: %s: %s\n", scriptPath.c_str(), commands.error().c_str());
        return 2;
    }
    auto session = Session::start(options);
    if (!session) {
        std::fprintf(stderr, "caseroll: %s\n", session.error().c_str());
        return 1;
    }
    // Offscreen there is nobody to watch, so counted frames go by unpaced.
    ScriptRunner runner(**session, !options.offscreen);
    if (checkScreens) {
        auto intended =
            sdl::readIntendedOverlaps(options.dataDir + "/layout/intended_overlaps.json");
        if (!intended) {
            std::fprintf(stderr, "caseroll: %s\n", intended.error().c_str());
            return 2;
        }
        auto rules = sdl::readScreenRules(options.dataDir + "/layout/screen_rules.json");
        if (!rules) {
            std::fprintf(stderr, "caseroll: %s\n", rules.error().c_str());
            return 2;
        }
        runner.checkScreens(std::move(*intended), std::move(*rules));
    }
    // The result is held until the session is finished, so a script that failed still gets its
    // last saves waited for.
    const Status st = runner.run(*commands);
    // Quitting, or the script's end, waits for the last saves as closing the window does.
    (*session)->finish(!options.offscreen);
    if (!st) {
        std::fprintf(stderr, "caseroll: %s: %s\n", scriptPath.c_str(), st.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace caseroll
