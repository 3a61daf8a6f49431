#pragma once

#include <type_traits>
#include <typeinfo>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/components.hpp"
#include "platform/scene/geometry.hpp"

namespace caseroll {

class Scene;
using ElementId = std::uint64_t;

// One node of the scene tree. The parent owns its children; structural changes (parent,
// removal, copies) go through the Scene so that the id index and layout stay right.
class Element {
public:
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element();

    ElementId id() const { return id_; }
    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    bool shown() const { return shown_; }
    void setShown(bool shown);
    void show() { setShown(true); }
    void hide() { setShown(false); }
    // Held back by what owns it (a tab that is not in front): neither drawn nor pressed, while
    // its own shown flag stays as the game last set it, so it comes back as it was.
    bool held() const { return held_; }
    void setHeld(bool held);
    // Shown and not held: what drawing, hit tests and the screen check go by.
    bool visible() const { return shown_ && !held_; }
    // Visible itself and every ancestor visible, and not part of a template.
    bool shownInHierarchy() const;
    // Shown itself and every ancestor shown, held or not, and not part of a template: what the
    // game's own logic goes by (a strip rolls the same on a tab that is not in front).
    bool shownInTree() const;
    bool isTemplate() const { return template_; }
    void setTemplate(bool t) { template_ = t; }
    bool inTemplate() const;
    bool removalPending() const { return removalPending_; }

    Element* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Element* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    const std::vector<std::unique_ptr<Element>>& children() const { return children_; }
    int siblingIndex() const;
    Element* findChild(std::string_view name) const;
    // "a/b/c" below this element.
    Element* findPath(std::string_view path) const;
    bool isDescendantOf(const Element& other) const;

    const RectSpec& rect() const { return rect_; }
    void setRect(const RectSpec& r);
    Vec2 position() const { return rect_.pos; }
    void setPosition(Vec2 p);
    void moveBy(Vec2 d) { setPosition({rect_.pos.x + d.x, rect_.pos.y + d.y}); }
    void setSize(Vec2 s);
    Vec3 scale() const { return scale_; }
    void setScale(Vec3 s);
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    void rotate(float degrees) { rotation_ += degrees; }

    // Layout results, valid after Scene::updateLayout.
    const Rect& worldRect() const { return worldRect_; }
    Vec2 worldScale() const { return worldScale_; }

    std::optional<Label> label;
    std::optional<Image> image;
    std::optional<TextInput> input;
    std::optional<Button> button;
    std::optional<Dropdown> dropdown;
    std::optional<RowLayout> row;
    std::optional<GridLayout> grid;
    std::optional<ScrollView> scroll;
    bool hitArea = false;
    // Children are drawn clipped to this element's rectangle.
    bool clip = false;

    template <typename T>
    T* component() const {
        for (const auto& c : components_) {
            // A final type matches only itself: a type test is far cheaper than a cast, and
            // lists rebuilt over thousands of cards look their controllers up this way.
            if constexpr (std::is_final_v<T>) {
                if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component& addComponent(std::unique_ptr<Component> c);

private:
    friend class Scene;
    Element(Scene& scene, ElementId id, std::string name)
        : scene_(&scene), id_(id), name_(std::move(name)) {}
    void markDirty();

    Scene* scene_;
    ElementId id_;
    std::string name_;
    std::string tag_;
    bool shown_ = true;
    bool held_ = false;
    bool template_ = false;
    bool removalPending_ = false;
    // The children are to be laid out again from this element's rectangle.
    bool childrenDue_ = false;
    // Some element below has childrenDue_; every element above it has this or childrenDue_.
    bool belowDue_ = false;
    Element* parent_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;
    RectSpec rect_;
    Vec3 scale_;
    float rotation_ = 0;
    Rect worldRect_;
    Vec2 worldScale_{1, 1};
    std::vector<std::unique_ptr<Component>> components_;
};

// A weak reference to an element: it reads null once the element has been removed.
class ElementRef {
public:
    ElementRef() = default;
    ElementRef(Element* e);
    Element* get() const;
    explicit operator bool() const { return get() != nullptr; }
    Element* operator->() const { return get(); }
    Element& operator*() const { return *get(); }
    ElementId id() const { return id_; }
    bool operator==(const ElementRef& o) const { return id_ == o.id_; }

    // Convenience for the many show/hide/text steps; they do nothing on a removed element.
    void setShown(bool s) const {
        if (auto* e = get()) e->setShown(s);
    }
    void show() const { setShown(true); }
    void hide() const { setShown(false); }
    bool shown() const {
        auto* e = get();
        return e && e->shown();
    }
    void setText(std::string_view text) const;
    std::string text() const;
    void setPicture(const Picture& p) const;

private:
    Scene* scene_ = nullptr;
    ElementId id_ = 0;
};

}  // namespace caseroll
