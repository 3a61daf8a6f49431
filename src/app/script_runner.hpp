#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "app/session.hpp"
#include "platform/sdl/screen_check.hpp"

namespace caseroll {

// Runs script commands against a game in a session. Each frame is one logic step, so a seeded
// script plays the same every time; with a real window the frames are also paced at the
// target rate so the run can be watched.
class ScriptRunner {
public:
    ScriptRunner(Session& session, bool paced, std::FILE* out = stdout)
        : session_(session), paced_(paced), out_(out) {}

    // Looks at the screen after every command, and on the frame a toast comes, and fails the
    // run, at its end, when a screen had faults (each told once on stderr, with the line that
    // reached it).
    void checkScreens(std::vector<sdl::IntendedOverlap> intended, sdl::ScreenRules rules = {});

    // Stops at the first failing command; the error names its line.
    Status run(const std::vector<ScriptCommand>& commands);

private:
    Status step(const ScriptCommand& c);
    Status runFrames(long n, int line);
    // Runs frames at the target rate while the game waits on the server for a roll seed.
    Status runOutSeedWait(int line);
    Status press(const ScriptCommand& c);
    Status type(const ScriptCommand& c);
    Status printDrop();
    Status printRect(const ScriptCommand& c);
    Status printText(const ScriptCommand& c);
    void setPref(const ScriptCommand& c);
    Status waitFor(const ScriptCommand& c, bool shown);
    Element* shownElement(const std::string& name, std::string& why);
    void noteRollStart(int expBefore);
    void lookAtScreen(int line);

    Session& session_;
    bool paced_;
    std::FILE* out_;
    bool quit_ = false;
    int rollExpBase_ = 0;
    bool rolling_ = false;
    std::unique_ptr<sdl::ScreenCheck> check_;
    std::vector<std::string> faults_;
    // The line of a look put off to the next frame: a screen with removals pending is never
    // drawn, the frame removes them first.
    std::optional<int> deferredLook_;
};

}  // namespace caseroll
