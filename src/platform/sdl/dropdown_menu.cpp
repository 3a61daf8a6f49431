/*
 * Opens a dropdown's list from ordinary scene elements, closes it and answers clicks on it. open()
 * puts a blocker and a list of buttons on the canvas and keeps references to them; owns() tells a
 * caller whether an element is one of these, and clicked() turns it back into an option index,
 * closes the list and hands the index to pickOption(). Buttons and options share one order, so a
 * position in options_ is the option's index.
 */
#include "platform/sdl/dropdown_menu.hpp"

#include <algorithm>
#include <string>

namespace caseroll::sdl {

namespace {

// The label that shows the chosen option: the dropdown's own, else a child's named "Label".
Element* caption(Element& dropdown) {
    // Falls back from the dropdown itself to the child named "Label", then to the first direct
    // child with a label; null when none has one, which callers must test.
    if (dropdown.label) return &dropdown;
    if (Element* c = dropdown.findChild("Label"); c && c->label) return c;
    for (const auto& c : dropdown.children())
        if (c->label) return c.get();
    return nullptr;
}

RectSpec topLeft(Vec2 pos, Vec2 size) {
    return RectSpec{{0, 0}, {0, 0}, {0, 0}, pos, size};
}

}  // namespace

Status pickOption(Game& game, Element& dropdown, int index) {
    if (!dropdown.dropdown) return Error{"'" + dropdown.name() + "' is not a dropdown"};
    const auto& options = dropdown.dropdown->options;
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= options.size())
        return Error{"dropdown '" + dropdown.name() + "' has no option " + std::to_string(index) +
                     " (it has " + std::to_string(options.size()) + ")"};
    // A copy, so that the op and arg stay valid even if the operation replaces the dropdown's
    // options.
    const DropdownOption option = options[static_cast<std::size_t>(index)];
    dropdown.dropdown->value = index;
    if (Element* c = caption(dropdown)) c->label->text = option.text;
    if (option.op.empty()) return Ok{};
    return game.invoke(option.op, option.arg, &dropdown);
}

Status DropdownMenu::open(Game& game, Element& dropdown) {
    Scene& scene = game.scene();
    // Closed before the checks, so a failed open also leaves no earlier list on screen.
    close(scene);
    if (!dropdown.dropdown) return Error{"'" + dropdown.name() + "' is not a dropdown"};
    Element* canvas = scene.findTopLevel("Canvas");
    if (!canvas) return Error{"no top-level Canvas to open a dropdown list on"};
    scene.updateLayout();
    const Rect d = dropdown.worldRect();
    const Rect c = canvas->worldRect();
    // The list is built in the canvas's own units.
    const float sx = canvas->worldScale().x != 0 ? canvas->worldScale().x : 1;
    const float sy = canvas->worldScale().y != 0 ? canvas->worldScale().y : 1;
    auto local = [&](float x, float y) { return Vec2{(x - c.x) / sx, (y - c.y) / sy}; };
    const auto& options = dropdown.dropdown->options;
    const float itemH = std::max(40.0f, d.h);
    // A dropdown 30 high with 5 options gets rows of 40 and a list of 200; with its bottom at 600
    // on a screen 720 high, 800 is too far down, so the list starts at 570 - 200 = 370.
    const float listH = itemH * static_cast<float>(options.size());
    // Below the dropdown, or above it when the list would leave the screen.
    const float top = d.bottom() + listH <= scene.screenSize().y ? d.bottom() : d.top() - listH;

    Element& blocker = scene.create(*canvas, "Blocker");
    blocker.setRect(RectSpec{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // The button has no operation; it is there to make the blocker take the pointer, so a click
    // outside the list lands on it.
    blocker.button = Button{};

    Element& list = scene.create(*canvas, "Dropdown List");
    const float w = d.w / sx, h = itemH / sy;
    list.setRect(topLeft(local(d.x, top), {w, listH / sy}));
    Image panel;
    if (dropdown.image) panel = *dropdown.image;
    if (panel.picture.empty()) panel.picture = Picture::fromKey("UI/panel");
    panel.sliced = true;
    panel.fill = 1;
    list.image = panel;

    const Element* cap = caption(dropdown);
    Label style = cap ? *cap->label : Label{};
    style.align = Align::Left;
    options_.clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        Element& item = scene.create(list, "Item " + std::to_string(i) + ": " + options[i].text);
        item.setRect(topLeft({0, h * static_cast<float>(i)}, {w, h}));
        item.button = Button{};
        if (static_cast<int>(i) == dropdown.dropdown->value) {
            Image mark;
            mark.picture = Picture::fromKey("UI/panel");
            mark.sliced = true;
            mark.color = {1, 1, 1, 0.25f};
            item.image = mark;
        }
        Element& text = scene.create(item, "Item Label");
        text.setRect(topLeft({16, 0}, {w - 32, h}));
        Label l = style;
        l.text = options[i].text;
        text.label = l;
        options_.emplace_back(&item);
    }
    owner_ = ElementRef(&dropdown);
    blocker_ = ElementRef(&blocker);
    list_ = ElementRef(&list);
    return Ok{};
}

void DropdownMenu::close(Scene& scene) {
    // Removal waits for the end of the frame; hidden now so no later event of this frame hits them.
    for (const ElementRef& r : {blocker_, list_})
        if (Element* e = r.get()) {
            e->hide();
            scene.remove(*e);
        }
    blocker_ = list_ = owner_ = ElementRef();
    options_.clear();
}

bool DropdownMenu::owns(const Element& e) const {
    if (!isOpen()) return false;
    const ElementId id = e.id();
    if (id == blocker_.id() || id == list_.id()) return true;
    return std::any_of(options_.begin(), options_.end(),
                       [&](const ElementRef& o) { return o.id() == id; });
}

void DropdownMenu::clicked(Game& game, Element& e) {
    // Owner and index are read before close(), which clears both owner_ and options_. The index
    // stays -1 for the blocker, so clicking it only closes the list.
    Element* owner = owner_.get();
    int picked = -1;
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].id() == e.id()) picked = static_cast<int>(i);
    close(game.scene());
    if (owner && picked >= 0)
        if (auto st = pickOption(game, *owner, picked); !st) game.log().write(st.error());
}

}  // namespace caseroll::sdl
