/*
 * Owns the element tree and an index from id to element, and keeps the two in step through
 * creation, copying, moving and removal. Changes only flag the parents whose children need
 * placing; updateLayout later follows those flags down from the root and computes world
 * rectangles. Removal is also in two steps: remove queues an id, and flushRemovals takes the
 * subtree out of the index and destroys it. The upward hit tests read the rectangles that layout
 * left behind.
 */
#include "platform/scene/scene.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

namespace caseroll {

Scene::Scene(Vec2 screenSize) : screen_(screenSize) {
    root_ = makeElement("");
    root_->rect_ = RectSpec{{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}};
}

Scene::~Scene() {
    // Destroy children first while the index still answers lookups from destructors.
    observer_ = nullptr;
    root_->children_.clear();
}

void Scene::setScreenSize(Vec2 s) {
    screen_ = s;
    markDirty();
}

// Moving C in root > A > B > C sets childrenDue_ on B and belowDue_ on A and the root, which is
// the trail layoutDue follows. The climb can stop at the first belowDue_ it meets: the trail above
// is already set, or it ends at a hidden element, whose subtree is laid out whole once it is
// shown.
void Scene::markChildrenDue(Element& parent) {
    layoutDirty_ = true;
    parent.childrenDue_ = true;
    for (Element* e = parent.parent_; e && !e->belowDue_; e = e->parent_) e->belowDue_ = true;
}

// The index holds a plain pointer from here on, so an element taken out of the tree must pass
// through unindex before it is destroyed.
std::unique_ptr<Element> Scene::makeElement(std::string name) {
    std::unique_ptr<Element> e(new Element(*this, nextId_++, std::move(name)));
    index_.emplace(e->id_, e.get());
    return e;
}

Element* Scene::find(ElementId id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

Element* Scene::findShownByName(std::string_view name) const {
    Element* first = findByName(name);
    if (!first || first->shownInHierarchy()) return first;
    Element* shown = nullptr;
    // Reached only when the first match is not visible. The walk can't stop early, so the test on
    // shown keeps the first visible match in tree order.
    walk([&](Element& e) {
        if (!shown && e.name() == name && e.shownInHierarchy()) shown = &e;
    });
    return shown;
}

Element* Scene::findByName(std::string_view name) const {
    std::vector<const Element*> stack{root_.get()};
    while (!stack.empty()) {
        const Element* e = stack.back();
        stack.pop_back();
        if (e != root_.get() && e->name_ == name) return const_cast<Element*>(e);
        // Pushed in reverse so that the first child is popped first: elements are met in tree
        // order, a parent before its children. Hidden elements and templates are found too.
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

Element& Scene::create(Element& parent, std::string name) {
    auto e = makeElement(std::move(name));
    e->parent_ = &parent;
    parent.children_.push_back(std::move(e));
    markChildrenDue(parent);
    return *parent.children_.back();
}

// The copy gets new ids throughout. Held, template and pending-removal flags are not carried over
// and start false. A new Element field that copies should keep has to be added here.
std::unique_ptr<Element> Scene::copyTree(const Element& src) {
    auto e = makeElement(src.name_);
    e->tag_ = src.tag_;
    e->shown_ = src.shown_;
    e->rect_ = src.rect_;
    e->scale_ = src.scale_;
    e->rotation_ = src.rotation_;
    e->label = src.label;
    e->image = src.image;
    e->input = src.input;
    e->button = src.button;
    e->dropdown = src.dropdown;
    e->row = src.row;
    e->grid = src.grid;
    e->scroll = src.scroll;
    e->hitArea = src.hitArea;
    e->clip = src.clip;
    for (const auto& c : src.components_) e->addComponent(c->clone());
    e->children_.reserve(src.children_.size());
    for (const auto& c : src.children_) {
        auto child = copyTree(*c);
        child->parent_ = e.get();
        e->children_.push_back(std::move(child));
    }
    return e;
}

// The copy is complete before it joins parent, so source may be parent itself or one of its
// children. The observer is told last, when the copy can already be reached from its parent. Only
// the top element's name gets the suffix.
Element& Scene::instantiate(const Element& source, Element& parent) {
    auto copy = copyTree(source);
    copy->name_ += "(Clone)";
    copy->template_ = false;
    copy->parent_ = &parent;
    parent.children_.push_back(std::move(copy));
    markChildrenDue(parent);
    Element& made = *parent.children_.back();
    if (observer_) observer_->subtreeCopied(made);
    return made;
}

bool Scene::setParent(Element& e, Element& newParent, int index) {
    // Moving an element under itself or its own descendant would cut the subtree off from the root
    // as a cycle.
    if (&e == root_.get() || &e == &newParent || newParent.isDescendantOf(e)) return false;
    Element* old = e.parent_;
    auto& sibs = old->children_;
    auto it = std::find_if(sibs.begin(), sibs.end(), [&](const auto& p) { return p.get() == &e; });
    std::unique_ptr<Element> owned = std::move(*it);
    sibs.erase(it);
    auto& dest = newParent.children_;
    // The index counts the list after e has left it: moving A to 2 in [A, B, C] gives [B, C, A]. A
    // negative or too large index appends.
    const auto pos = (index < 0 || static_cast<std::size_t>(index) > dest.size())
                         ? dest.size()
                         : static_cast<std::size_t>(index);
    owned->parent_ = &newParent;
    dest.insert(dest.begin() + static_cast<std::ptrdiff_t>(pos), std::move(owned));
    markChildrenDue(*old);
    markChildrenDue(newParent);
    return true;
}

// The children of to must already be ordered by less, as std::merge needs two sorted ranges. On
// ties those already in to come first: 1, 3, 5 merged with 2, 3 gives 1, 2, 3 (old), 3 (moved), 5.
std::size_t Scene::mergeChildrenIf(
    Element& from, Element& to, const std::function<bool(const Element&)>& pick,
    const std::function<bool(const Element&, const Element&)>& less) {
    if (&from == &to || to.isDescendantOf(from)) return 0;
    std::vector<std::unique_ptr<Element>> kept, moved;
    kept.reserve(from.children_.size());
    // Slots already handled are null until the kept list is put back, so pick must not look
    // through from's children.
    for (auto& c : from.children_) (pick(*c) ? moved : kept).push_back(std::move(c));
    from.children_ = std::move(kept);
    if (moved.empty()) return 0;
    auto byLess = [&](const auto& a, const auto& b) { return less(*a, *b); };
    if (!std::is_sorted(moved.begin(), moved.end(), byLess))
        std::stable_sort(moved.begin(), moved.end(), byLess);
    for (auto& c : moved) c->parent_ = &to;
    std::vector<std::unique_ptr<Element>> merged;
    merged.reserve(to.children_.size() + moved.size());
    std::merge(std::make_move_iterator(to.children_.begin()),
               std::make_move_iterator(to.children_.end()), std::make_move_iterator(moved.begin()),
               std::make_move_iterator(moved.end()), std::back_inserter(merged), byLess);
    to.children_ = std::move(merged);
    markChildrenDue(from);
    markChildrenDue(to);
    // The merge emptied the pointers but not the vector, so its size is still the number moved.
    return moved.size();
}

void Scene::setSiblingIndex(Element& e, int index) {
    if (e.parent_) setParent(e, *e.parent_, index);
}

// The element stays in the tree and can still be found until flushRemovals runs, so callers may
// call this while iterating over children, as removeChildren does.
void Scene::remove(Element& e) {
    if (&e == root_.get() || e.removalPending_) return;
    e.removalPending_ = true;
    pendingRemoval_.push_back(e.id_);
}

void Scene::removeChildren(Element& e) {
    for (const auto& c : e.children_) remove(*c);
}

void Scene::unindex(Element& e) {
    if (observer_) observer_->elementDestroying(e);
    for (const auto& c : e.children_) unindex(*c);
    index_.erase(e.id_);
}

void Scene::flushRemovals() {
    // Removing may queue more removals from destructors; drain until quiet.
    while (!pendingRemoval_.empty()) {
        // The loop runs over its own batch, so removals queued meanwhile can't disturb it; they
        // wait for the next round.
        auto batch = std::move(pendingRemoval_);
        pendingRemoval_.clear();
        for (ElementId id : batch) {
            Element* e = find(id);
            // When a parent and its child are both queued and the parent goes first, the child's
            // id is already out of the index and is skipped here.
            if (!e || !e->parent_) continue;
            unindex(*e);
            auto& sibs = e->parent_->children_;
            auto it =
                std::find_if(sibs.begin(), sibs.end(), [&](const auto& p) { return p.get() == e; });
            // Keeps the element alive until the end of this pass, since its parent is still read
            // below, and lets it be destroyed only after it has left the sibling list.
            std::unique_ptr<Element> doomed = std::move(*it);
            sibs.erase(it);
            markChildrenDue(*e->parent_);
        }
    }
}

void Scene::updateLayout() {
    if (!layoutDirty_) return;
    root_->worldRect_ = Rect{0, 0, screen_.x, screen_.y};
    root_->worldScale_ = {1, 1};
    layoutDue(*root_);
    layoutDirty_ = false;
}

void Scene::layoutDue(Element& e) {
    // A hidden subtree is laid out when it is shown again: showing it makes its parent due.
    if (!e.shown_) return;
    // layoutChildren covers the whole subtree, so nothing below needs a separate visit.
    if (e.childrenDue_) {
        layoutChildren(e);
        return;
    }
    if (!e.belowDue_) return;
    e.belowDue_ = false;
    for (const auto& c : e.children_) layoutDue(*c);
}

// Needs p's own world rectangle and scale to be up to date. Layout goes by shown_ alone, so held
// elements keep their rectangles and their place in a row or grid.
void Scene::layoutChildren(Element& p) {
    p.childrenDue_ = false;
    p.belowDue_ = false;
    // Children are placed in the parent's unscaled units, then mapped through its world scale.
    const Vec2 ps = p.worldScale_;
    // A world width of 400 at scale 2 is 200 units. A zero scale can't be divided out, so the
    // element's own size stands in.
    const float pw = ps.x != 0 ? p.worldRect_.w / ps.x : p.rect_.size.x;
    const float ph = ps.y != 0 ? p.worldRect_.h / ps.y : p.rect_.size.y;
    float cursor = p.row ? p.row->padding : 0;
    int slot = 0;
    for (const auto& cp : p.children_) {
        Element& c = *cp;
        const RectSpec& r = c.rect_;
        float l, t, w, h;
        if ((p.row || p.grid) && !c.shown_) {
            // Hidden children take no place in a row or grid.
            l = t = 0;
            w = r.size.x;
            h = r.size.y;
        } else if (p.row) {
            w = r.size.x;
            h = r.size.y;
            l = cursor;
            t = (ph - h) / 2;
            // The scaled width moves the cursor: with padding 10 and spacing 5, a child 100 wide
            // at scale 1 puts the next one at 115.
            cursor += w * c.scale_.x + p.row->spacing;
        } else if (p.grid) {
            const GridLayout& g = *p.grid;
            const int cols = std::max(1, g.columns);
            w = g.cell.x;
            h = g.cell.y;
            // With 3 columns, slot 4 falls in column 1 of row 1, counting from 0; the default cell
            // and spacing place it at 210, 210.
            l = g.padding + static_cast<float>(slot % cols) * (g.cell.x + g.spacing.x);
            t = g.padding + static_cast<float>(slot / cols) * (g.cell.y + g.spacing.y);
            ++slot;
        } else {
            // In a parent 400 wide, anchors 0.25 and 0.75 with size 20 give a width of 220; with a
            // centred pivot and no offset the left edge is 200 - 110 = 90.
            const float ax0 = r.anchorMin.x * pw, ax1 = r.anchorMax.x * pw;
            const float ay0 = r.anchorMin.y * ph, ay1 = r.anchorMax.y * ph;
            w = (ax1 - ax0) + r.size.x;
            h = (ay1 - ay0) + r.size.y;
            const float refX = ax0 + (ax1 - ax0) * r.pivot.x + r.pos.x;
            const float refY = ay0 + (ay1 - ay0) * r.pivot.y + r.pos.y;
            l = refX - r.pivot.x * w;
            t = refY - r.pivot.y * h;
        }
        if (p.row || p.grid) {
            // Laid-out children still honour their own position as an offset.
            l += r.pos.x;
            t += r.pos.y;
        }
        // Own scale about the pivot.
        const float pivX = l + r.pivot.x * w, pivY = t + r.pivot.y * h;
        // A child 100 wide at left 0 with a centred pivot and scale 2 becomes 200 wide with its
        // left edge at -50.
        const float sw = w * c.scale_.x, sh = h * c.scale_.y;
        const float sl = pivX - r.pivot.x * sw, st = pivY - r.pivot.y * sh;
        c.worldScale_ = {ps.x * c.scale_.x, ps.y * c.scale_.y};
        c.worldRect_ =
            Rect{p.worldRect_.x + sl * ps.x, p.worldRect_.y + st * ps.y, sw * ps.x, sh * ps.y};
        // Done even if the child was not due itself, because its rectangle may just have changed.
        if (c.shown_)
            layoutChildren(c);
        else
            c.childrenDue_ = true;
    }
}

Element* Scene::raycastUp(Vec2 p) {
    updateLayout();
    return firstHitUp({root_.get()}, p);
}

// Tests only what is below parent, on the rectangles of the last layout; unlike raycastUp it does
// not refresh them. The ancestors are checked here because firstHitUp sees only the elements it is
// given and those below them.
Element* Scene::raycastUpAmong(const Element& parent, Vec2 p) const {
    if (!parent.shownInTree()) return nullptr;
    std::vector<Element*> stack;
    for (auto it = parent.children_.rbegin(); it != parent.children_.rend(); ++it)
        stack.push_back(it->get());
    return firstHitUp(std::move(stack), p);
}

// Places this subtree at once, without waiting for updateLayout. Flags above it stay set, so the
// next full pass still runs.
void Scene::layoutChildrenOf(Element& parent) {
    layoutChildren(parent);
}

// Finds the hit area that contains p or, failing that, the one whose bottom edge is nearest above
// it in the same column. For p.y 500, bottoms at 300 and 450 give distances 200 and 50, and the
// second wins. Equal distances keep the first in tree order.
Element* Scene::firstHitUp(std::vector<Element*> stack, Vec2 p) {
    Element* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        // Skips the whole subtree, as its children are never pushed. Held elements still count.
        if (!e->shown_ || e->template_) continue;
        if (e->hitArea) {
            const Rect& r = e->worldRect_;
            if (r.w > 0 && r.h > 0 && p.x >= r.left() && p.x < r.right() && r.top() <= p.y) {
                const float d = r.bottom() > p.y ? 0.0f : p.y - r.bottom();
                if (d < bestDistance) {
                    bestDistance = d;
                    best = e;
                }
            }
        }
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return best;
}

// Visits hidden elements and templates too, but not the root. Children are read after fn returns,
// so those it adds under the current element are visited as well. fn may call remove, but must not
// destroy elements, since the stack holds plain pointers.
void Scene::walk(const std::function<void(Element&)>& fn) const {
    std::vector<Element*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        fn(*e);
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

}  // namespace caseroll
