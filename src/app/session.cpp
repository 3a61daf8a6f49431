/*
 * Builds and drives one running game. start sets up the system, the screen, the game and its
 * input, each resting on those before it, and the destructor takes them down in reverse. frame
 * pumps events, ticks the input, advances the game and draws if asked, and returns false once the
 * game should end. finish repeats that cycle while the last saves go out; the destructor does not
 * call it, so the owner must.
 */
#include "app/session.hpp"

#include "app/app_services.hpp"
#include "app/game_builder.hpp"
#include "app/quit_wait.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/services/device.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"

namespace caseroll {

Result<std::unique_ptr<Session>> Session::start(const SessionOptions& o) {
    std::unique_ptr<Session> s(new Session());
    auto system = sdl::System::start({o.offscreen});
    if (!system) return Error{system.error()};
    s->system_ = std::move(*system);
    sdl::DisplayOptions display = o.display;
    // An offscreen run always draws in software, whatever the display options say.
    display.software = display.software || o.offscreen;
    auto screen = sdl::Screen::open(display, o.assetDir);
    if (!screen) return Error{screen.error()};
    s->screen_ = std::move(*screen);

    auto data = loadGameData(o.dataDir, o.assetDir);
    if (!data) return Error{data.error()};
    // The overrides have to go in here: the services below are made from these settings, and the
    // data is const once the game holds it.
    if (!o.backend.empty()) data->settings.backend = o.backend;
    if (o.chatPort > 0) data->settings.chatPort = o.chatPort;
    auto made = o.scripted ? scriptServices(o.assetDir, o.seed, data->settings, o.server)
                           : windowServices(o.assetDir, data->settings);
    if (!made) return Error{made.error()};
    Services services = std::move(*made);
    if (!o.language.empty()) {
        const int value = systemValueOf(o.language);
        // Each cast gives null for another kind of device, so at most the matching branch acts.
        // This must precede buildGame, which takes the services over.
        if (auto* fake = dynamic_cast<FakeDevice*>(services.device.get())) fake->language = value;
        if (auto* desk = dynamic_cast<DesktopDevice*>(services.device.get()))
            desk->setSystemLanguage(value);
    }
    auto game = buildGame(std::move(services), std::make_shared<const GameData>(std::move(*data)));
    if (!game) return Error{game.error()};
    s->game_ = std::move(*game);
    s->input_ = std::make_unique<sdl::InputRouter>(*s->game_);
    return s;
}

Session::~Session() {
    // A start that fails partway destroys its half-built session through here, with game_ still
    // null.
    if (game_) game_->quit();
    // The input refers to the game and the game's textures and sounds to SDL: drop in order.
    input_.reset();
    game_.reset();
    screen_.reset();
    system_.reset();
}

bool Session::quitAsked() {
    if (game_->quitRequested()) return true;
    auto* desk = dynamic_cast<DesktopDevice*>(&game_->device());
    return desk && desk->quitRequested();
}

bool Session::frame(float dt, bool draw) {
    Scene& scene = game_->scene();
    if (!pump_.pump(screen_->display(), scene.screenSize(), *input_)) return false;
    input_->tick(dt);
    // Logic in fixed steps, drawing once: a roll ends the same at any frame rate.
    game_->advance(dt);
    // Asked after the logic, so a quit made during this very step ends the run before another
    // picture is drawn.
    if (quitAsked()) return false;
    if (draw) screen_->render(scene, input_->state());
    return true;
}

void Session::finish(bool draw) {
    // The flag is set before the wait, so a second call, even one made from within these frames,
    // returns at once.
    if (finished_) return;
    finished_ = true;
    sdl::FramePacer pacer;
    waitForSaves(*game_, [&] {
        const int fps = game_->time().targetFps();
        const float dt = pacer.beginFrame(fps);
        // Closing the window again changes nothing: the game is ending already.
        pump_.pump(screen_->display(), game_->scene().screenSize(), *input_);
        input_->tick(dt);
        game_->advance(dt);
        if (draw) screen_->render(game_->scene(), input_->state());
        pacer.endFrame(fps);
    });
}

Status Session::screenshot(const std::string& pngPath, const std::string& only, bool crop) {
    const Element* e = nullptr;
    if (!only.empty()) {
        e = game_->scene().findByName(only);
        if (!e) return Error{"no element named '" + only + "'"};
        if (!e->shownInHierarchy()) return Error{"element '" + only + "' is not shown"};
    }
    // Without an element there is no rectangle to cut to, so crop is then ignored and the whole
    // frame is saved.
    if (!crop || !e) return screen_->screenshot(game_->scene(), input_->state(), pngPath, e);
    auto p = screen_->capture(game_->scene(), input_->state(), e);
    if (!p) return Error{p.error()};
    return sdl::writePng(sdl::cropped(*p, e->worldRect()), pngPath);
}

}  // namespace caseroll
