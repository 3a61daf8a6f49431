#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/element.hpp"

namespace caseroll {

// Told about subtrees that appear by copying and elements about to be destroyed.
class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    virtual void subtreeCopied(Element& root) = 0;
    virtual void elementDestroying(Element& e) = 0;
};

class Scene {
public:
    explicit Scene(Vec2 screenSize = {1920, 1080});
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    void setObserver(SceneObserver* o) { observer_ = o; }
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 s);

    // The invisible root; top-level elements are its children.
    Element& root() { return *root_; }
    Element* find(ElementId id) const;
    // First element with this name in depth-first order.
    Element* findByName(std::string_view name) const;
    // The first element of that name that is shown, as a player would find it; nothing when
    // every one is hidden.
    Element* findShownByName(std::string_view name) const;
    Element* findTopLevel(std::string_view name) const { return root_->findChild(name); }

    Element& create(Element& parent, std::string name);
    // Deep copy of a subtree, appended to parent; the copy is named "<name>(Clone)".
    Element& instantiate(const Element& source, Element& parent);
    // Moves e under newParent at child position index (appended when out of range).
    // Refused (returns false) when newParent is e or lies below it.
    bool setParent(Element& e, Element& newParent, int index = -1);
    void setSiblingIndex(Element& e, int index);
    // Moves every child of `from` that `pick` accepts among the children of `to`, which are in
    // `less` order, so that all stay in that order: one pass when the moved ones are in order
    // too (moving thousands of cards one by one would be quadratic). Refused when `to` is
    // `from` or lies below it; returns how many moved.
    std::size_t mergeChildrenIf(Element& from, Element& to,
                                const std::function<bool(const Element&)>& pick,
                                const std::function<bool(const Element&, const Element&)>& less);
    // Removal happens at the end of the frame (flushRemovals); until then e stays in place.
    void remove(Element& e);
    void removeChildren(Element& e);
    void flushRemovals();
    bool removalsPending() const { return !pendingRemoval_.empty(); }
    std::size_t elementCount() const { return index_.size(); }

    // Everything is laid out again at the next layout. What lies below a hidden element keeps
    // its last places until the element is shown.
    void markDirty() { markChildrenDue(*root_); }
    // The children of `parent` (and all below them) are laid out again at the next layout;
    // the rest of the scene keeps its places, so a layout costs what changed.
    void markChildrenDue(Element& parent);
    void updateLayout();
    bool layoutDirty() const { return layoutDirty_; }

    // The first hit area met by a ray from p straight up the screen; an area that covers p is
    // met at once.
    Element* raycastUp(Vec2 p);
    // The same test over the subtrees below `parent` alone, as they are laid out now (no new
    // layout); nothing while `parent` is not shown.
    Element* raycastUpAmong(const Element& parent, Vec2 p) const;
    // Lays the children of `parent` out again from its rectangle as last laid out, as the next
    // full layout would when nothing above them changed. The scene stays due for that layout.
    void layoutChildrenOf(Element& parent);

    // Depth-first walk over a snapshot-free traversal; the callback must not change structure.
    void walk(const std::function<void(Element&)>& fn) const;

private:
    friend class Element;
    friend class ElementRef;
    std::unique_ptr<Element> makeElement(std::string name);
    std::unique_ptr<Element> copyTree(const Element& src);
    void layoutChildren(Element& e);
    void layoutDue(Element& e);
    static Element* firstHitUp(std::vector<Element*> stack, Vec2 p);
    void unindex(Element& e);

    Vec2 screen_;
    ElementId nextId_ = 1;
    std::unique_ptr<Element> root_;
    std::unordered_map<ElementId, Element*> index_;
    std::vector<ElementId> pendingRemoval_;
    SceneObserver* observer_ = nullptr;
    bool layoutDirty_ = true;
};

}  // namespace caseroll
