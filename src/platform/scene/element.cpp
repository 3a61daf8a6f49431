/*
 * Carries out what one node of the scene tree does for itself: visibility tests that climb the
 * parent chain, lookups that go down by name, and setters that store a value and mark layout as
 * due. The setters compute no rectangle; the Scene does that in its next layout pass, and world
 * rectangles stay old until then. ElementRef keeps a scene and an id instead of an element pointer
 * and looks the element up at each use.
 */
#include "platform/scene/element.hpp"

#include "platform/scene/scene.hpp"

namespace caseroll {

Element::~Element() = default;

void Element::markDirty() {
    // Its own rectangle is placed by its parent, with its siblings when they form a row.
    scene_->markChildrenDue(parent_ ? *parent_ : *this);
}

void Element::setHeld(bool held) {
    if (held_ == held) return;
    held_ = held;
    markDirty();
}

void Element::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    markDirty();
}

bool Element::shownInHierarchy() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->visible() || e->template_) return false;
    return true;
}

bool Element::shownInTree() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->shown_ || e->template_) return false;
    return true;
}

bool Element::inTemplate() const {
    for (const Element* e = this; e; e = e->parent_)
        if (e->template_) return true;
    return false;
}

int Element::siblingIndex() const {
    if (!parent_) return 0;
    const auto& sibs = parent_->children_;
    for (std::size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i].get() == this) return static_cast<int>(i);
    return -1;
}

Element* Element::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Empty parts and "." stay on the current element, so "./a//b" finds the same as "a/b", and an
// empty path gives this element. ".." is matched as a plain name. A part that no child matches
// ends the search with null.
Element* Element::findPath(std::string_view path) const {
    const Element* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") at = at->findChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Element*>(at);
}

// The climb starts at the parent, so an element is not its own descendant; Scene::setParent tests
// that case apart.
bool Element::isDescendantOf(const Element& other) const {
    for (const Element* e = parent_; e; e = e->parent_)
        if (e == &other) return true;
    return false;
}

void Element::setRect(const RectSpec& r) {
    rect_ = r;
    markDirty();
}

void Element::setPosition(Vec2 p) {
    rect_.pos = p;
    markDirty();
}

void Element::setSize(Vec2 s) {
    rect_.size = s;
    markDirty();
}

void Element::setScale(Vec3 s) {
    scale_ = s;
    markDirty();
}

Component& Element::addComponent(std::unique_ptr<Component> c) {
    c->element_ = this;
    components_.push_back(std::move(c));
    return *components_.back();
}

ElementRef::ElementRef(Element* e) {
    if (e) {
        scene_ = &e->scene();
        id_ = e->id();
    }
}

// The scene pointer is a plain one, so the scene must outlive the reference.
Element* ElementRef::get() const {
    return scene_ ? scene_->find(id_) : nullptr;
}

void ElementRef::setText(std::string_view text) const {
    // An element with both parts gets the text in both, while text() reads the input first.
    if (auto* e = get()) {
        if (e->label) e->label->text = std::string(text);
        if (e->input) e->input->text = std::string(text);
    }
}

std::string ElementRef::text() const {
    if (auto* e = get()) {
        if (e->input) return e->input->text;
        if (e->label) return e->label->text;
    }
    return {};
}

void ElementRef::setPicture(const Picture& p) const {
    if (auto* e = get()) {
        if (!e->image) e->image.emplace();
        e->image->picture = p;
    }
}

}  // namespace caseroll
