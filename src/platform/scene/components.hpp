#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/picture.hpp"
#include "platform/scene/geometry.hpp"

namespace caseroll {

class Element;

enum class Align { Left, Center, Right };

struct Label {
    std::string text;
    float size = 32;
    Color color;
    Align align = Align::Center;
    bool bold = false;
    // A log: lines start at the top, and once they overflow only the newest ones that fit are
    // drawn, the last at the bottom.
    bool tail = false;
};

struct Image {
    Picture picture;
    // Drawn behind the picture in the same rectangle (a card face behind an item).
    Picture backdrop;
    Color color;
    // Fraction drawn from the left; the screen layer clamps it to 0..1.
    float fill = 1;
    bool preserveAspect = false;
    bool sliced = false;
};

struct TextInput {
    std::string text;
    std::string placeholder;
    int maxLength = 0;
    // Set when typed or pasted text met maxLength and lost its rest; whoever says so clears it.
    bool cut = false;
    bool focused = false;
    // The operation Enter runs, "Class.op"; none: Enter only ends the editing.
    std::string submit;
};

struct Button {
    std::string op;
    std::string arg;
    bool interactable = true;
};

struct DropdownOption {
    std::string text;
    std::string op;
    std::string arg;
};

struct Dropdown {
    std::vector<DropdownOption> options;
    int value = 0;
};

struct RowLayout {
    float spacing = 0;
    float padding = 0;
};

struct GridLayout {
    Vec2 cell{200, 200};
    Vec2 spacing{10, 10};
    int columns = 1;
    float padding = 0;
};

// Clips its subtree to its rectangle; the first child is the content that scrolls.
struct ScrollView {
    bool vertical = true;
    bool horizontal = false;
};

// A behaviour attached to an element. The scene copies it with its element and tells the
// owner of the scene when copies appear, so the runtime can start them.
class Component {
public:
    virtual ~Component() = default;
    virtual std::unique_ptr<Component> clone() const = 0;
    Element& element() const { return *element_; }

private:
    friend class Scene;
    friend class Element;
    Element* element_ = nullptr;
};

}  // namespace caseroll
