/*
 * Turns pointer, wheel, text and key input into focus changes, clicks, scrolling and edits in the
 * scene. A press remembers its target and the scroll view under it; moving far enough makes it a
 * drag, while a release on the same element without a drag goes to activate(). Text and keys reach
 * the focused field through a TextEditor built for each event, with the caret kept in ui_ in
 * between; edited() then runs the field's operation if the text changed.
 */
#include "platform/sdl/input_router.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/hit_test.hpp"
#include "platform/sdl/scroll_view.hpp"
#include "platform/sdl/text_editing.hpp"

namespace caseroll::sdl {

// A focused field that is hidden yields null, so it takes no input even though ui_.focused may
// still refer to it.
TextInput* InputRouter::focusedInput() const {
    Element* e = ui_.focused.get();
    return e && e->input && e->shownInHierarchy() ? &*e->input : nullptr;
}

void InputRouter::focus(Element* e) {
    if (Element* old = ui_.focused.get(); old && old != e && old->input)
        old->input->focused = false;
    ui_.composition.clear();
    ui_.caretClock = 0;
    if (!e || !e->input) {
        ui_.focused = ElementRef();
        return;
    }
    e->input->focused = true;
    ui_.focused = ElementRef(e);
    // The caret starts behind the last byte of the text.
    ui_.caret = e->input->text.size();
}

void InputRouter::pointerDown(Vec2 p) {
    Scene& scene = game_.scene();
    Element* target = pointerTarget(scene, p);
    // A press anywhere else takes the focus away at once, before the release decides on a click.
    if (ui_.focused && (!target || target->id() != ui_.focused.id())) focus(nullptr);
    ui_.pressed = ElementRef(target);
    ui_.pressedInside = target != nullptr;
    ui_.hovered = ElementRef(target);
    dragView_ = ElementRef(scrollViewAt(scene, p));
    down_ = true;
    dragging_ = false;
    downAt_ = lastAt_ = p;
}

void InputRouter::pointerMove(Vec2 p) {
    Scene& scene = game_.scene();
    Element* target = pointerTarget(scene, p);
    ui_.hovered = ElementRef(target);
    if (!down_) return;
    if (!dragging_ && dragView_ && std::hypot(p.x - downAt_.x, p.y - downAt_.y) >= kDragStart) {
        // A drag on a scroll view scrolls it instead of clicking what it started on.
        dragging_ = true;
        ui_.pressed = ElementRef();
        ui_.pressedInside = false;
    }
    if (dragging_) {
        if (Element* view = dragView_.get()) scrollBy(*view, {p.x - lastAt_.x, p.y - lastAt_.y});
    } else {
        ui_.pressedInside = ui_.pressed && target && target->id() == ui_.pressed.id();
    }
    // Updated before a drag starts too, so the first scroll covers only the last movement and not
    // the whole way from downAt_.
    lastAt_ = p;
}

void InputRouter::pointerUp(Vec2 p) {
    // Press and drag state are read first and then cleared, so the operation a click runs finds no
    // press in progress.
    Element* pressed = ui_.pressed.get();
    const bool wasDrag = dragging_;
    down_ = dragging_ = false;
    ui_.pressed = ElementRef();
    ui_.pressedInside = false;
    dragView_ = ElementRef();
    if (wasDrag || !pressed) return;
    Element* target = pointerTarget(game_.scene(), p);
    if (target == pressed) activate(*pressed);
}

void InputRouter::pointerGone() {
    ui_.hovered = ElementRef();
    if (!down_) return;
    // The press ends here without a click.
    down_ = dragging_ = false;
    ui_.pressed = ElementRef();
    ui_.pressedInside = false;
}

void InputRouter::wheel(Vec2 p, Vec2 notches) {
    if (Element* view = scrollViewAt(game_.scene(), p))
        scrollBy(*view, {-notches.x * kWheelStep, notches.y * kWheelStep});
}

void InputRouter::activate(Element& e) {
    // Asked first, since menu items are buttons without an operation and would be ignored further
    // down.
    if (menu_.owns(e)) {
        menu_.clicked(game_, e);
        return;
    }
    if (e.input) {
        focus(&e);
        return;
    }
    if (e.dropdown) {
        if (auto st = menu_.open(game_, e); !st) game_.log().write(st.error());
        return;
    }
    if (!e.button || !e.button->interactable || e.button->op.empty()) return;
    // A copy, since the operation may change or remove the element whose strings it was given.
    const Button b = *e.button;
    if (auto st = game_.invoke(b.op, b.arg, &e); !st) game_.log().write(st.error());
}

void InputRouter::edited() {
    // A field's operation runs on every change of its text (a search, a quantity), and may
    // rewrite the text it reads.
    Element* e = ui_.focused.get();
    if (!e || !e->input || !e->button || e->button->op.empty()) return;
    const Button b = *e->button;
    if (auto st = game_.invoke(b.op, b.arg, e); !st) game_.log().write(st.error());
    // Looked up again, as the operation may have hidden or removed the field. A caret at 5 moves
    // to 2 if the text became "12".
    if (TextInput* in = focusedInput()) ui_.caret = std::min(ui_.caret, in->text.size());
}

void InputRouter::text(std::string_view utf8) {
    TextInput* in = focusedInput();
    if (!in) return;
    TextEditor ed(*in, ui_.caret);
    const std::string before = in->text;
    ed.insert(utf8);
    ui_.caret = ed.caret();
    ui_.composition.clear();
    ui_.caretClock = 0;
    // The caret is stored before this, so that edited() can cut it to the rewritten text.
    if (in->text != before) edited();
}

void InputRouter::composing(std::string_view utf8) {
    if (focusedInput()) ui_.composition = std::string(utf8);
}

void InputRouter::key(EditKey k) {
    TextInput* in = focusedInput();
    if (!in) {
        // A field hidden while focused loses its focus at the next key.
        if (ui_.focused) focus(nullptr);
        return;
    }
    TextEditor ed(*in, ui_.caret);
    const std::string before = in->text;
    switch (k) {
        case EditKey::Backspace:
            ed.backspace();
            break;
        case EditKey::Delete:
            ed.erase();
            break;
        case EditKey::Left:
            ed.left();
            break;
        case EditKey::Right:
            ed.right();
            break;
        case EditKey::Home:
            ed.home();
            break;
        case EditKey::End:
            ed.end();
            break;
        case EditKey::Enter:
            if (!in->submit.empty()) {
                // The input keeps its focus, so the next line can be typed at once.
                Element* e = ui_.focused.get();
                if (auto st = game_.invoke(in->submit, "", e); !st) game_.log().write(st.error());
                if (TextInput* still = focusedInput())
                    ui_.caret = std::min(ui_.caret, still->text.size());
                // Returns without writing back ed's caret, which belongs to the text before the
                // operation.
                return;
            }
            focus(nullptr);
            return;
        case EditKey::Escape:
            focus(nullptr);
            return;
    }
    ui_.caret = ed.caret();
    ui_.caretClock = 0;
    if (in->text != before) edited();
}

}  // namespace caseroll::sdl
