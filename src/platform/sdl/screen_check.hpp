#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/scene.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/texture_cache.hpp"
#include "platform/util/result.hpp"

namespace caseroll::sdl {

// An overlap the layout means to have. `over` (with its subtree) may be drawn over `under`
// (with its subtree); with `under` empty it is a shade over the whole screen behind it, and
// what lies wholly beneath it is not looked at. Names match with any "(Clone)" suffix dropped.
struct IntendedOverlap {
    std::string over;
    std::string under;
    std::string reason;
};

// Reads the list of intended overlaps: {"intended": [{"over", "under", "reason"}]}.
Result<std::vector<IntendedOverlap>> readIntendedOverlaps(const std::string& path);

// An element that belongs to a panel while it lives outside the panel's subtree (a tab's top
// bar, the case screen of the cases tab): while the panel is closed the part is closed too.
struct PanelPart {
    std::string part;
    std::string panel;
    std::string reason;
};

// What the check knows of the layout beyond its overlaps: the toasts (notices shown for a few
// seconds) and the panels' parts.
struct ScreenRules {
    std::vector<std::string> toasts;
    std::vector<PanelPart> parts;
};

// Reads {"toasts": [{"name", "reason"}], "parts": [{"part", "panel", "reason"}]}.
Result<ScreenRules> readScreenRules(const std::string& path);

// Looks at the screen as a first-time player would, and names what is wrong with it:
// - two controls (buttons, inputs, dropdowns) overlap, or a text or picture is drawn over a
//   control or a text that is not its own;
// - a control lies partly outside the window, the clipping area it is drawn in, or the panel
//   (the nearest picture behind it) it sits on;
// - a label's drawn text (its ink, rendered as the screen renders it) leaves the label's box,
//   or is drawn (shrunk to its box, or scaled) smaller than a player reads without effort, or
//   is shrunk to its box far below its own size;
// - a scrolling list at its start cuts one of its rows (a card) by its edge;
// - a shown picture has nothing to draw;
// - a control is shown while the panel it belongs to is closed (hidden or held): a part of the
//   panel outside its subtree is still shown;
// - a toast lies over a control or a text, or across the edge of a pop-up panel (one in
//   front of a shade) with controls.
// Each fault names the elements by name and, for labels, by the text they show.
class ScreenCheck {
public:
    ScreenCheck(TextCache& text, TextureCache& pictures, std::vector<IntendedOverlap> intended,
                ScreenRules rules = {})
        : text_(text),
          pictures_(pictures),
          intended_(std::move(intended)),
          rules_(std::move(rules)) {}

    std::vector<std::string> check(Scene& scene);

    // True when a toast is shown now that was not at the last call: a toast stays a few
    // seconds, so the screen is looked at on the frame it comes, not only between commands.
    bool toastCame(const Scene& scene);

private:
    enum class Kind { Control, Text, Picture };
    struct Item {
        const Element* e = nullptr;
        Kind kind = Kind::Picture;
        // What the player sees of it: the control's rectangle, the text's ink, the picture.
        Rect box;
        // Drawn in front of a shade: a pop-up, not the page of a tab.
        bool popup = false;
    };
    void collect(const Element& e, const Rect& clip, std::vector<Item>& items,
                 std::vector<std::string>& faults);
    void checkText(const Element& e, const Rect& area, const Rect& clip, const std::string& text,
                   std::vector<Item>& items, std::vector<std::string>& faults);
    // What an input shows of its text in `area`, as the renderer draws it.
    std::string fieldText(const Element& e, const Rect& area);
    void checkPlace(const Element& e, std::vector<std::string>& faults) const;
    void checkList(const Element& list, const Rect& shown, std::vector<std::string>& faults) const;
    void checkParts(const Scene& scene, std::vector<std::string>& faults) const;
    void checkToasts(const std::vector<Item>& items, std::vector<std::string>& faults) const;
    bool toast(const Element& e) const;
    bool intended(const Element& over, const Element& under) const;
    bool shade(const Element& e) const;
    // True when the picture has pixels and every one of them is fully transparent.
    bool blank(const std::string& key, const PictureTexture& p);

    TextCache& text_;
    TextureCache& pictures_;
    std::vector<IntendedOverlap> intended_;
    ScreenRules rules_;
    // The toasts by id, found once by name, and those shown at the last toastCame.
    std::vector<ElementId> toastIds_;
    bool toastsFound_ = false;
    std::vector<ElementId> shownToasts_;
    std::unordered_map<std::string, bool> blank_;
    Rect window_;
    // A shade has been met in this check's drawing order.
    bool shaded_ = false;
};

}  // namespace caseroll::sdl
