/*
 * Carries out parsed script commands on a live session. run feeds them to step, which acts on each
 * and then runs out any seed wait it started, so the next command meets a roll already under way.
 * Frames that wait on the server or on an element go at the target rate against a wall-clock
 * limit; counted frames are paced and drawn only when paced_ is set. With a screen check set up,
 * faults gather in faults_ along the way and fail the run at its end.
 */
#include "app/script_runner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "cases/case_script.hpp"
#include "platform/sdl/dropdown_menu.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/text_editing.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {

namespace {

Error at(int line, const std::string& message) {
    return Error{"line " + std::to_string(line) + ": " + message};
}

}  // namespace

void ScriptRunner::checkScreens(std::vector<sdl::IntendedOverlap> intended,
                                sdl::ScreenRules rules) {
    // Setting check_ is what turns the looking on; while it is null, run and runFrames never call
    // lookAtScreen.
    check_ =
        std::make_unique<sdl::ScreenCheck>(session_.screen().text(), session_.screen().pictures(),
                                           std::move(intended), std::move(rules));
}

Status ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
        if (auto st = step(c); !st) return st;
        // A quit changes nothing on the screen, so a look after it would only repeat the last one.
        if (check_ && c.kind != ScriptCommand::Kind::Quit) lookAtScreen(c.line);
        if (quit_) break;
    }
    if (deferredLook_) {
        // The last screen is looked at as it stands.
        session_.game().scene().flushRemovals();
        lookAtScreen(*deferredLook_);
    }
    if (!faults_.empty())
        return Error{"the screen check found " + std::to_string(faults_.size()) + " fault" +
                     (faults_.size() == 1 ? "" : "s")};
    return Ok{};
}

// Needs check_ set. While removals are pending it only notes the line and leaves the look to a
// later frame or to the end of run. A second look put off in the meantime replaces the first, so
// the later line is the one reported.
void ScriptRunner::lookAtScreen(int line) {
    if (session_.game().scene().removalsPending()) {
        deferredLook_ = line;
        return;
    }
    deferredLook_.reset();
    for (std::string& f : check_->check(session_.game().scene())) {
        // A fault that stays on screen over many commands is told once, under the first line that
        // met it.
        if (std::find(faults_.begin(), faults_.end(), f) != faults_.end()) continue;
        std::fprintf(stderr, "caseroll: screen check, line %d: %s\n", line, f.c_str());
        faults_.push_back(std::move(f));
    }
}

Status ScriptRunner::step(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    Game& game = session_.game();
    // Controls are pressed on a started game, as a player would see it.
    if (game.time().frameCount() == 0 && c.kind != Kind::Quit)
        if (auto st = runFrames(1, c.line); !st) return st;
    // Read before the command acts, because the command or the seed wait after it may begin a
    // roll, and noteRollStart needs the value from before.
    const int expBefore = game.prefs().getInt(keys::Exp);
    Status result = Ok{};
    switch (c.kind) {
        case Kind::Press:
            result = press(c);
            break;
        case Kind::PressIfShown:
            // Asking first keeps press from failing: with nothing shown, the result stays Ok and
            // the script goes on.
            if (const Element* e = game.scene().findShownByName(c.name); e && e->shownInHierarchy())
                result = press(c);
            break;
        case Kind::Type:
            result = type(c);
            break;
        case Kind::Wait:
            // Game seconds become a count of logic steps. Rounding matters, as the division may
            // land just below a whole number and cutting it off would lose a frame.
            result = runFrames(std::lround(c.seconds / kLogicStep), c.line);
            break;
        case Kind::Frames:
            result = runFrames(c.frames, c.line);
            break;
        case Kind::Screenshot:
            if (auto st = session_.screenshot(c.name, c.arg); !st) result = at(c.line, st.error());
            break;
        case Kind::ScreenshotOf:
            if (auto st = session_.screenshot(c.name, c.arg, true); !st)
                result = at(c.line, st.error());
            break;
        case Kind::Quit:
            quit_ = true;
            break;
        case Kind::Call:
            if (auto st = game.invoke(c.name, c.arg, nullptr); !st) result = at(c.line, st.error());
            break;
        case Kind::PrintDrop:
            if (auto st = printDrop(); !st) result = at(c.line, st.error());
            break;
        case Kind::PrintRect:
            if (auto st = printRect(c); !st) result = at(c.line, st.error());
            break;
        case Kind::PrintText:
            if (auto st = printText(c); !st) result = at(c.line, st.error());
            break;
        case Kind::SetPref:
            setPref(c);
            break;
        case Kind::WaitShown:
        case Kind::WaitHidden:
        case Kind::WaitText:
            // The flag is false for wait-text too, but waitFor goes by the kind there and does not
            // use it.
            result = waitFor(c, c.kind == Kind::WaitShown);
            break;
    }
    // A command that started an opening leaves its seed wait run out, so the next command
    // finds the roll under way.
    if (result && !quit_) result = runOutSeedWait(c.line);
    // Comes after the seed wait, so a roll that begins only once the seed is there still counts
    // from before this command.
    if (result) noteRollStart(expBefore);
    return result;
}

void ScriptRunner::noteRollStart(int expBefore) {
    // The experience a drop brought is counted from just before the command that began its roll.
    const CaseScript* cs = session_.game().slot<CaseScript>().get();
    // rolling_ still holds the state after the previous command, so the base is taken only when a
    // roll turns up that was not there before. If experience is 100 before the opening command and
    // 105 by a later wait in the same roll, the base stays 100. The line below must therefore come
    // second.
    if (cs && cs->opencase && !cs->wasPlayedDrop && !rolling_) rollExpBase_ = expBefore;
    rolling_ = cs && cs->opencase && !cs->wasPlayedDrop;
}

Status ScriptRunner::runFrames(long n, int line) {
    Game& game = session_.game();
    sdl::FramePacer pacer;
    for (long i = 0; i < n; ++i) {
        // The wait for a roll seed is real time and not part of the count: "wait 12" after an
        // Open gives the roll 12 s however long the server takes to answer.
        if (auto st = runOutSeedWait(line); !st) return st;
        // Keeps a target rate of zero or less away from the pacer.
        const int fps = std::max(1, game.time().targetFps());
        pacer.beginFrame(fps);
        // One logic step a frame, so a seeded script plays the same at any drawing rate.
        if (!session_.frame(kLogicStep, paced_)) {
            // A window closed by hand fails the command instead of ending the script quietly, so a
            // run cut short does not pass for a complete one.
            quit_ = true;
            return at(line, "the window was closed or the game quit");
        }
        const bool toast = check_ && check_->toastCame(game.scene());
        // A look put off earlier is reported under the line that asked for it, not under the
        // command now running. If a toast comes on the same frame, one look serves both.
        if (toast || deferredLook_) lookAtScreen(deferredLook_.value_or(line));
        if (paced_) pacer.endFrame(fps);
    }
    return Ok{};
}

// Returns at once when no seed is awaited, so callers need not ask first. It calls the session's
// frame itself, since runFrames calls this method before each frame and the two would call each
// other without end.
Status ScriptRunner::runOutSeedWait(int line) {
    Game& game = session_.game();
    if (!game.waitingForSeed()) return Ok{};
    // The game ends the wait itself after fairWaitSeconds; a second more is slack.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(game.data().settings.fairWaitSeconds + 1.0);
    sdl::FramePacer pacer;
    while (game.waitingForSeed()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return at(line, "the wait for the roll seed did not end");
        const int fps = std::max(1, game.time().targetFps());
        pacer.beginFrame(fps);
        if (!session_.frame(kLogicStep, paced_)) {
            quit_ = true;
            return at(line, "the window was closed or the game quit");
        }
        // Paced even when paced_ is false: the wait is in real time, and an unpaced loop would
        // push the game through a great many logic steps meanwhile.
        pacer.endFrame(fps);
    }
    return Ok{};
}

// Looks for a shown element first, since a hidden one may bear the same name. The second search
// lets the message tell a hidden control from a missing one. On null, why holds the reason; on
// success it is left alone.
Element* ScriptRunner::shownElement(const std::string& name, std::string& why) {
    Scene& scene = session_.game().scene();
    Element* e = scene.findShownByName(name);
    if (!e) e = scene.findByName(name);
    if (!e)
        why = "no control named '" + name + "'";
    else if (!e->shownInHierarchy())
        why = "control '" + name + "' is not shown";
    else
        return e;
    return nullptr;
}

Status ScriptRunner::press(const ScriptCommand& c) {
    Game& game = session_.game();
    std::string why;
    Element* e = shownElement(c.name, why);
    if (!e) return at(c.line, why);
    if (e->dropdown) {
        if (!c.hasArg) return at(c.line, "dropdown '" + c.name + "' needs an option index");
        char* end = nullptr;
        const long index = std::strtol(c.arg.c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so 2x leaves end short of the
        // terminator. An empty argument needs its own test: end is at the terminator there, and it
        // would pass as option 0.
        if (c.arg.empty() || *end != '\0')
            return at(c.line, "option index '" + c.arg + "' is not a whole number");
        if (auto st = sdl::pickOption(game, *e, static_cast<int>(index)); !st)
            return at(c.line, st.error());
        return Ok{};
    }
    if (c.hasArg) return at(c.line, "'" + c.name + "' is not a dropdown, so it takes no option");
    // The press goes by name; e served only for the checks above.
    if (auto st = game.press(c.name); !st) return at(c.line, st.error());
    return Ok{};
}

Status ScriptRunner::type(const ScriptCommand& c) {
    std::string why;
    Element* e = shownElement(c.name, why);
    if (!e) return at(c.line, why);
    if (!e->input) return at(c.line, "'" + c.name + "' is not a text input");
    // As if typed: what does not fit the input's length is dropped.
    e->input->text.clear();
    sdl::TextEditor(*e->input, 0).insert(c.arg);
    return Ok{};
}

Status ScriptRunner::printDrop() {
    const auto d = dropOnDisplay(session_.game(), rollExpBase_);
    if (!d) return Error{"no drop is on display (has the strip stopped?)"};
    std::fprintf(out_, "%s\n", dropJson(*d).c_str());
    // Flushed line by line, so a program reading the output through a pipe has the answer while
    // the script is still running.
    std::fflush(out_);
    return Ok{};
}

Status ScriptRunner::printText(const ScriptCommand& c) {
    Scene& scene = session_.game().scene();
    Element* e = scene.findShownByName(c.name);
    if (!e) e = scene.findByName(c.name);
    if (!e) return Error{"no element named '" + c.name + "'"};
    nlohmann::ordered_json j;
    j["name"] = c.name;
    // An input's text goes before a label's, and an element with neither prints an empty text
    // instead of failing. Hidden elements are printed too.
    j["text"] = e->input ? e->input->text : e->label ? e->label->text : std::string();
    std::fprintf(out_, "%s\n", j.dump().c_str());
    std::fflush(out_);
    return Ok{};
}

void ScriptRunner::setPref(const ScriptCommand& c) {
    PreferenceStore& prefs = session_.game().prefs();
    char* end = nullptr;
    // The value is a number only if strtol uses up the whole argument: 7 is stored as a number, 7a
    // and an empty argument as text.
    const long v = std::strtol(c.arg.c_str(), &end, 10);
    // Progress goes through the player's state, so the screens hear of it as of any change.
    if (!c.arg.empty() && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX) {
        // When setByKey returns false, the number goes straight into the preference store.
        if (!playerState(session_.game()).setByKey(c.name, static_cast<int>(v)))
            prefs.setInt(c.name, static_cast<int>(v));
    } else
        prefs.setString(c.name, c.arg);
}

Status ScriptRunner::waitFor(const ScriptCommand& c, bool shown) {
    // What is waited on comes over the network, in real time: the frames run at the target
    // rate and the limit is on the wall clock, even in a run that is otherwise unpaced.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(c.seconds);
    // runFrames goes by paced_, so it is switched on for the wait and put back after the loop.
    // Leave the loop with break, not return, or the rest of the script would stay paced.
    const bool paced = paced_;
    paced_ = true;
    Status result = Ok{};
    for (;;) {
        // Looked up afresh on each turn, because a frame may remove or replace the element and a
        // pointer kept across frames could dangle.
        const Element* e = session_.game().scene().findByName(c.name);
        if (!e) {
            result = at(c.line, "no element named '" + c.name + "'");
            break;
        }
        const bool done = c.kind == ScriptCommand::Kind::WaitText
                              ? e->label && e->label->text.find(c.arg) != std::string::npos
                              : e->shownInHierarchy() == shown;
        // Tested before the deadline, so a condition already met costs no frame and one met by the
        // last frame still counts.
        if (done) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result =
                at(c.line, "'" + c.name + "' " +
                               (c.kind == ScriptCommand::Kind::WaitText
                                    ? "did not show '" + c.arg + "'"
                                    : std::string("was still ") + (shown ? "hidden" : "shown")) +
                               " after " + std::to_string(std::lround(c.seconds)) + " s");
            break;
        }
        if (auto st = runFrames(1, c.line); !st) {
            result = st;
            break;
        }
    }
    paced_ = paced;
    return result;
}

Status ScriptRunner::printRect(const ScriptCommand& c) {
    Scene& scene = session_.game().scene();
    Element* e = scene.findByName(c.name);
    // No line number in this message: step adds it.
    if (!e) return Error{"no element named '" + c.name + "'"};
    // Brings the rectangles up to date first; otherwise changes made since the last layout would
    // be missing from the numbers.
    scene.updateLayout();
    const Rect& r = e->worldRect();
    nlohmann::ordered_json j;
    j["name"] = c.name;
    j["x"] = r.x;
    j["y"] = r.y;
    j["w"] = r.w;
    j["h"] = r.h;
    j["shown"] = e->shownInHierarchy();
    std::fprintf(out_, "%s\n", j.dump().c_str());
    std::fflush(out_);
    return Ok{};
}

}  // namespace caseroll
