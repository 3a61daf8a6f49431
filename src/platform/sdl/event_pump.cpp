/*
 * Drains SDL's event queue on each pump() and passes pointer, text and key events to the input
 * router, with positions converted from window to reference units. Mouse and finger share
 * lastPointer_, which also gives the wheel its position. Once the queue is empty, SDL's text input
 * is switched to match whether a field is being edited, and the return value reports a close
 * request, which stays set once seen.
 */
#include "platform/sdl/event_pump.hpp"

namespace caseroll::sdl {

namespace {

// Ctrl+V, or Cmd+V where the GUI key is the command key; the left or the right modifier will do.
bool paste(const SDL_Event& e) {
    const Uint16 mod = e.key.keysym.mod;
    return e.key.keysym.sym == SDLK_v && (mod & (KMOD_CTRL | KMOD_GUI));
}

// Leaves `out` unset when it returns false, so a caller may read it only after true.
bool editKey(SDL_Keycode k, EditKey& out) {
    switch (k) {
        case SDLK_BACKSPACE:
            out = EditKey::Backspace;
            return true;
        case SDLK_DELETE:
            out = EditKey::Delete;
            return true;
        case SDLK_LEFT:
            out = EditKey::Left;
            return true;
        case SDLK_RIGHT:
            out = EditKey::Right;
            return true;
        case SDLK_HOME:
            out = EditKey::Home;
            return true;
        case SDLK_END:
            out = EditKey::End;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = EditKey::Enter;
            return true;
        case SDLK_ESCAPE:
            out = EditKey::Escape;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool EventPump::pump(Display& display, Vec2 reference, InputRouter& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, display, reference, input);
    // The on-screen keyboard and input methods run only while an input has focus.
    if (input.editing() != static_cast<bool>(SDL_IsTextInputActive())) {
        // Reached only when the two disagree, so SDL is not told to start or stop again on every
        // pump.
        if (input.editing())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    return !quit_;
}

void EventPump::handle(const SDL_Event& e, Display& display, Vec2 reference, InputRouter& input) {
    auto fromWindow = [&](float x, float y) { return display.toReference({x, y}, reference); };
    // Finger positions come as fractions of the window: 0.25 across a window 800 wide is x = 200.
    auto fromFinger = [&](float nx, float ny) {
        int w = 0, h = 0;
        SDL_GetWindowSize(display.window(), &w, &h);
        return fromWindow(nx * static_cast<float>(w), ny * static_cast<float>(h));
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        // After a resize, exposure, restore or show the window may no longer hold the last
        // picture, so the display is told.
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                quit_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                input.pointerGone();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_SHOWN)
                display.markLost();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches; they are skipped because the finger
            // cases below handle them, and a tap would otherwise count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            lastPointer_ =
                fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input.pointerDown(lastPointer_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            lastPointer_ =
                fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.pointerMove(lastPointer_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            lastPointer_ =
                fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input.pointerUp(lastPointer_);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports reversed values, so a preciseY of 1 is passed on as -1. The
            // precise fields keep fractions of a notch.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.wheel(lastPointer_, {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
            // Further fingers are ignored until the first one lifts; their motion and release fail
            // the id test below.
            if (fingerDown_) break;
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            lastPointer_ = fromFinger(e.tfinger.x, e.tfinger.y);
            input.pointerDown(lastPointer_);
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            lastPointer_ = fromFinger(e.tfinger.x, e.tfinger.y);
            input.pointerMove(lastPointer_);
            break;
        case SDL_FINGERUP:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            fingerDown_ = false;
            lastPointer_ = fromFinger(e.tfinger.x, e.tfinger.y);
            // Must come before pointerGone(), which drops a press still held and would lose the
            // tap.
            input.pointerUp(lastPointer_);
            // A lifted finger hovers over nothing.
            input.pointerGone();
            break;
        case SDL_TEXTINPUT:
            input.text(e.text.text);
            break;
        case SDL_TEXTEDITING:
            input.composing(e.edit.text);
            break;
        case SDL_KEYDOWN: {
            // Plain characters arrive as SDL_TEXTINPUT; only pasting and editing keys are taken
            // here, and only while a field is being edited.
            if (!input.editing()) break;
            EditKey k;
            if (paste(e)) {
                // SDL allocates this string, and the caller must release it with SDL_free.
                if (char* clip = SDL_GetClipboardText()) {
                    input.text(clip);
                    SDL_free(clip);
                }
            } else if (editKey(e.key.keysym.sym, k)) {
                input.key(k);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace caseroll::sdl
