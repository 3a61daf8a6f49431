/*
 * Walks a scene in drawing order and returns a sentence for each layout fault found. The walk
 * checks places, pictures, texts and lists as it meets them, and gathers the visible controls,
 * texts and pictures with their clipped boxes. Those boxes are then compared pairwise for overlaps
 * and again against the toasts, and last come the panel parts. Rules read from JSON files say
 * which overlaps, shades and toasts are meant. Spotting a newly shown toast is separate and keeps
 * its own state between calls.
 */
#include "platform/sdl/screen_check.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/sdl/color_bytes.hpp"
#include "platform/sdl/image_painter.hpp"
#include "platform/sdl/scene_renderer.hpp"
#include "platform/sdl/view_mapping.hpp"

namespace caseroll::sdl {

namespace {

// Rounding of the renderer may move an edge by a pixel; less than this is not a fault.
constexpr float kSlack = 1.5f;
// The smallest text size, in pixels of the 1920 x 1080 screen, a player reads without effort.
constexpr int kReadablePixels = 12;
// A caption shrunk to fit its box below this share of its size reads cramped beside the texts
// around it: its box wants a second line or more room.
constexpr float kShrinkFloor = 0.7f;

// Strips the suffix as often as it is repeated: "Card(Clone)(Clone)" gives "Card".
std::string plainName(const std::string& name) {
    std::string n = name;
    for (const std::string clone = "(Clone)";
         n.size() >= clone.size() && n.compare(n.size() - clone.size(), clone.size(), clone) == 0;)
        n.erase(n.size() - clone.size());
    return n;
}

// Allows kSlack on each side: with an area ending at 100, an edge at 101.5 is still inside and one
// at 102 is not.
bool inside(const Rect& r, const Rect& area) {
    return r.left() >= area.left() - kSlack && r.top() >= area.top() - kSlack &&
           r.right() <= area.right() + kSlack && r.bottom() <= area.bottom() + kSlack;
}

// A button with an empty op does not count as a control, so other things may lie over it and its
// own label is treated as ordinary text.
bool isControl(const Element& e) {
    return (e.button && !e.button->op.empty()) || e.input || e.dropdown;
}

// Keeps the first line, at most 40 bytes: a longer one is cut to 37 or fewer and gets three dots.
// If byte 37 continues a character that began at byte 36, the cut moves back to 36.
std::string shortText(const std::string& t) {
    std::string s = t.substr(0, t.find('\n'));
    if (s.size() <= 40) return s;
    // Cut before a character's first byte, never inside a UTF-8 sequence.
    std::size_t n = 37;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n) + "...";
}

// The first shown control of a subtree, the element itself included.
const Element* firstControl(const Element& e) {
    // A hidden element or a template ends the search for its whole subtree, even if a child is
    // marked visible.
    if (!e.visible() || e.isTemplate()) return nullptr;
    if (isControl(e)) return &e;
    for (const auto& c : e.children())
        if (const Element* found = firstControl(*c)) return found;
    return nullptr;
}

// The text a player reads on or in an element: its own, or the first one of its subtree.
std::string shownText(const Element& e) {
    // An input answers for itself: with neither text nor placeholder the result is empty, and its
    // children are not searched.
    if (e.input) return e.input->text.empty() ? e.input->placeholder : e.input->text;
    if (e.label && !e.label->text.empty()) return e.label->text;
    for (const auto& c : e.children())
        if (c->visible() && !c->isTemplate())
            if (std::string t = shownText(*c); !t.empty()) return t;
    return {};
}

std::string describe(const Element& e) {
    // The first match wins, so an element with both a button op and a label is called a button.
    std::string kind = e.dropdown                            ? "dropdown"
                       : e.input                             ? "input"
                       : (e.button && !e.button->op.empty()) ? "button"
                       : e.label                             ? "label"
                                                             : "picture";
    std::string s = kind + " '" + e.name() + "'";
    // A control borrows text from its subtree, giving for example: button 'Open' ("Open case").
    // Other elements show just their own label, or a large panel would be named after some text
    // deep inside it.
    const std::string t = isControl(e) ? shownText(e) : e.label ? e.label->text : std::string();
    if (!t.empty()) s += " (\"" + shortText(t) + "\")";
    return s;
}

// Rounded to whole pixels for reading, as in "at 10,20 size 300x40"; the tests themselves use the
// unrounded values.
std::string where(const Rect& r) {
    auto n = [](float v) { return std::to_string(std::lround(v)); };
    return "at " + n(r.x) + "," + n(r.y) + " size " + n(r.w) + "x" + n(r.h);
}

}  // namespace

Result<std::vector<IntendedOverlap>> readIntendedOverlaps(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot read " + path};
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // turns into an Error.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("intended") || !j["intended"].is_array())
        return Error{path + ": expected {\"intended\": [...]}"};
    std::vector<IntendedOverlap> list;
    for (const auto& e : j["intended"]) {
        IntendedOverlap o;
        o.over = e.value("over", "");
        o.under = e.value("under", "");
        o.reason = e.value("reason", "");
        // An empty `under` is allowed, as it marks a shade. One entry without `over` or `reason`
        // rejects the whole file.
        if (o.over.empty() || o.reason.empty())
            return Error{path + ": every entry names what lies over and why"};
        list.push_back(std::move(o));
    }
    return list;
}

Result<ScreenRules> readScreenRules(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot read " + path};
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Error{path + ": expected an object"};
    ScreenRules rules;
    // Both lists are optional: a missing key reads as an empty array and yields no rules.
    for (const auto& t : j.value("toasts", nlohmann::json::array())) {
        if (!t.is_object() || t.value("name", "").empty() || t.value("reason", "").empty())
            return Error{path + ": every toast has a name and a reason"};
        // The reason must be written in the file but is not kept; just the name is used for
        // matching.
        rules.toasts.push_back(t.value("name", ""));
    }
    for (const auto& p : j.value("parts", nlohmann::json::array())) {
        PanelPart part;
        // An entry that is not an object leaves all three fields empty, so the test below rejects
        // it.
        if (p.is_object()) {
            part.part = p.value("part", "");
            part.panel = p.value("panel", "");
            part.reason = p.value("reason", "");
        }
        if (part.part.empty() || part.panel.empty() || part.reason.empty())
            return Error{path + ": every part names itself, its panel and why"};
        rules.parts.push_back(std::move(part));
    }
    return rules;
}

// Looks at the element and then its ancestors, so a text or icon inside a toast counts as part of
// the toast.
bool ScreenCheck::toast(const Element& e) const {
    for (const Element* a = &e; a; a = a->parent())
        if (std::find(rules_.toasts.begin(), rules_.toasts.end(), plainName(a->name())) !=
            rules_.toasts.end())
            return true;
    return false;
}

bool ScreenCheck::toastCame(const Scene& scene) {
    // The name search runs on the first call alone; later calls go by the ids found then.
    if (!toastsFound_) {
        toastsFound_ = true;
        for (const std::string& name : rules_.toasts)
            if (const Element* e = scene.findByName(name)) toastIds_.push_back(e->id());
    }
    std::vector<ElementId> shown;
    // An id may no longer lead to an element, so the result is tested before use.
    for (ElementId id : toastIds_)
        if (const Element* e = scene.find(id); e && e->shownInHierarchy()) shown.push_back(id);
    bool came = false;
    // With toast 1 shown last time, 1 and 2 now gives true, while 1 alone or none gives false. On
    // the first call a toast already shown counts as having come.
    for (ElementId id : shown)
        came =
            came || std::find(shownToasts_.begin(), shownToasts_.end(), id) == shownToasts_.end();
    // Replaced on each call, also when nothing came, so a toast that hides and later returns
    // counts as new again.
    shownToasts_ = std::move(shown);
    return came;
}

// Direction matters: an entry that allows A over B does not allow B over A. Names are matched
// against the element or an ancestor, so one entry covers both subtrees.
bool ScreenCheck::intended(const Element& over, const Element& under) const {
    auto matches = [](const Element& e, const std::string& name) {
        for (const Element* a = &e; a; a = a->parent())
            if (plainName(a->name()) == name) return true;
        return false;
    };
    for (const IntendedOverlap& o : intended_)
        if (matches(over, o.over) && (o.under.empty() || matches(under, o.under))) return true;
    return false;
}

// Matches the element's own name and not its ancestors', unlike intended(). Otherwise each child
// of a shade would act as a shade too and wipe out items gathered before it.
bool ScreenCheck::shade(const Element& e) const {
    for (const IntendedOverlap& o : intended_)
        if (o.under.empty() && plainName(e.name()) == o.over) return true;
    return false;
}

bool ScreenCheck::blank(const std::string& key, const PictureTexture& p) {
    if (!p.pixels) return false;  // only baked pictures keep their pixels to look at
    // The answer is kept by picture key for the life of this object, so a picture's pixels are
    // scanned once even if many elements show it.
    if (auto it = blank_.find(key); it != blank_.end()) return it->second;
    bool none = true;
    SDL_Surface* s = p.pixels;
    if (SDL_LockSurface(s) == 0) {
        for (int y = 0; y < s->h && none; ++y) {
            // Rows are stepped by pitch because a surface may pad them beyond its width.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            // Alpha is taken from the top 8 bits, so the pixels must be 32 bits wide with alpha
            // there. 0x00FFFFFF counts as transparent; 0x01000000 does not, and ends both loops.
            for (int x = 0; x < s->w && none; ++x) none = (row[x] >> 24) == 0;
        }
        SDL_UnlockSurface(s);
    }
    return blank_[key] = none;
}

std::vector<std::string> ScreenCheck::check(Scene& scene) {
    // Must come first: the rectangles read below depend on an up-to-date layout.
    scene.updateLayout();
    const Vec2 size = scene.screenSize();
    window_ = Rect{0, 0, size.x, size.y};
    // Reset for each check, or a shade met in an earlier one would mark this screen's pictures as
    // pop-ups.
    shaded_ = false;
    std::vector<Item> items;
    std::vector<std::string> faults;
    for (const auto& c : scene.root().children()) collect(*c, window_, items, faults);

    // Items lie in drawing order, parents before children and earlier siblings before later ones,
    // so the item at j is drawn after those at smaller i.
    for (std::size_t j = 0; j < items.size(); ++j) {
        const Item& top = items[j];
        for (std::size_t i = 0; i < j; ++i) {
            const Item& below = items[i];
            // Anything may lie on a picture; a control or a text must stay uncovered.
            if (below.kind == Kind::Picture || below.e == top.e) continue;
            // A button's caption or icon belongs on it, so an element and its own descendant are
            // not reported as overlapping.
            if (top.e->isDescendantOf(*below.e) || below.e->isDescendantOf(*top.e)) continue;
            // A toast is looked at on its own, whichever way round it is drawn.
            if (toast(*top.e) || toast(*below.e)) continue;
            const Rect both = intersect(below.box, top.box);
            // The overlap must exceed 1.5 pixels both ways: a strip 1 wide and 200 high is passed
            // over as rounding.
            if (both.w <= kSlack || both.h <= kSlack) continue;
            if (intended(*top.e, *below.e)) continue;
            faults.push_back(describe(*top.e) + " is drawn over " + describe(*below.e) + " " +
                             where(both));
        }
    }
    // Toasts were left out of the pairs above and get their own rules here.
    checkToasts(items, faults);
    checkParts(scene, faults);
    // Repeated sentences are dropped and the first of each stays in place, so the order in which
    // faults were found is kept.
    std::vector<std::string> unique;
    for (auto& f : faults)
        if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
    return unique;
}

// Depth first: an element adds its own items before its children add theirs, which gives the order
// check() relies on. `clip` is the part of the window still visible at this depth.
void ScreenCheck::collect(const Element& e, const Rect& clip, std::vector<Item>& items,
                          std::vector<std::string>& faults) {
    // An element waiting for removal is gone before the frame is drawn.
    if (!e.visible() || e.isTemplate() || e.removalPending()) return;
    const Rect r = e.worldRect();
    // An element outside the clip is not examined itself, but its children still are, since a
    // child may lie beyond its parent's rectangle.
    if (overlaps(r, clip)) {
        if (shade(e)) {
            // Done before the shade adds its own picture, which therefore stays. Items that stick
            // out from under the shade by more than the slack stay as well and are still compared.
            std::erase_if(items, [&](const Item& i) { return inside(i.box, r); });
            shaded_ = true;
        }
        const bool control = isControl(e);
        if (control) {
            items.push_back({&e, Kind::Control, intersect(r, clip)});
            checkPlace(e, faults);
        }
        // With zero alpha or zero fill the image draws nothing, so a missing picture is no fault
        // there.
        if (e.image && e.image->color.a > 0 && e.image->fill > 0) {
            const Image& img = *e.image;
            const PictureTexture p =
                img.picture.empty() ? PictureTexture{} : pictures_.get(img.picture.key);
            if (!p.texture) {
                faults.push_back(describe(e) + " shows no picture" +
                                 (img.picture.empty() ? std::string()
                                                      : " ('" + img.picture.key + "' is missing)"));
            } else if (blank(img.picture.key, p)) {
                faults.push_back(describe(e) + " shows '" + img.picture.key +
                                 "', which is fully transparent");
            } else if (!control) {
                // A picture that keeps its aspect may fill just part of its box. The fitted
                // rectangle is what counts, so the empty bands beside it cover nothing.
                const Rect shown = img.preserveAspect && !img.sliced ? fitInside(r, p.w, p.h) : r;
                // The shade mark is set for pictures alone, the one kind for which checkToasts
                // reads it. A control's picture is not added, since its Control item already
                // stands for it.
                items.push_back({&e, Kind::Picture, intersect(shown, clip), shaded_});
            }
        }
        if (e.input) {
            // The margin scales with the field and is taken off both sides: a width of 300 with m
            // = 10 leaves 280. A field narrower than both margins gets width 0.
            const float m = SceneRenderer::kInputMargin * e.worldScale().x;
            const Rect area{r.x + m, r.y, std::max(0.0f, r.w - 2 * m), r.h};
            checkText(e, area, clip, fieldText(e, area), items, faults);
        } else if (e.label && !e.label->text.empty()) {
            checkText(e, r, clip, e.label->text, items, faults);
        }
    }
    // Clipping narrows on the way down and is not widened again by a child. When nothing is left,
    // the whole subtree is skipped.
    const Rect inner = (e.clip || e.scroll) ? intersect(clip, r) : clip;
    if (inner.w <= 0 || inner.h <= 0) return;
    if (e.scroll) checkList(e, inner, faults);
    for (const auto& c : e.children()) collect(*c, inner, items, faults);
}

std::string ScreenCheck::fieldText(const Element& e, const Rect& area) {
    std::string shown = shownText(e);
    // A placeholder is returned whole; shortening to the tail applies to typed text.
    if (e.input->text.empty()) return shown;
    // As the renderer draws it: a one-line field shows the end of a text too long for it.
    const Label l = e.label ? *e.label : Label{};
    const int pixels = static_cast<int>(std::lround(l.size * e.worldScale().y));
    if (!text_.holdsOneLine(area.h, pixels, l.bold)) return shown;
    return text_.tailThatFits(shown, pixels, l.bold, static_cast<int>(std::floor(area.w)));
}

// Repeats the renderer's steps to find where the ink falls: fit the size, measure, align, round.
// Faults are added on the way, and the visible ink becomes an item for the overlap test.
void ScreenCheck::checkText(const Element& e, const Rect& area, const Rect& clip,
                            const std::string& text, std::vector<Item>& items,
                            std::vector<std::string>& faults) {
    if (text.empty()) return;
    const Label l = e.label ? *e.label : Label{};
    TextKey key{text,
                static_cast<int>(std::lround(l.size * e.worldScale().y)),
                packColor(l.color),
                l.bold,
                static_cast<int>(std::floor(area.w)),
                l.align};
    // The size before shrinking, kept for the shrink and wrap tests. If its line height is 40, a
    // box 60 high is under 80 and so holds one line; when the fitted text has line height 25, ink
    // taller than 37 means it wrapped.
    const int nominal = key.pixels;
    // Measured at the size the renderer draws it: shrunk to its box where it would not fit.
    key.pixels = text_.fitted(key, static_cast<int>(std::floor(area.h)));
    const TextInk ink = text_.ink(key);
    // Text that leaves no ink, such as blanks, cannot be covered or cut, so no test applies.
    if (ink.inkW <= 0) return;
    // At a nominal 30 px the limit is 21: a caption fitted at 20 is reported, one at 22 is not.
    if (static_cast<float>(key.pixels) < static_cast<float>(nominal) * kShrinkFloor &&
        overlaps(area, clip))
        faults.push_back(describe(e) + " is shrunk to " + std::to_string(key.pixels) +
                         " px from its " + std::to_string(nominal) + " px to fit its box: box " +
                         where(area));
    if (key.pixels < kReadablePixels && overlaps(area, clip))
        faults.push_back(describe(e) + " is drawn at " + std::to_string(key.pixels) +
                         " px, below the readable " + std::to_string(kReadablePixels) +
                         " px: box " + where(area));
    // A box a line high at the caption's own size is meant for one line: a caption wrapped in
    // it (and shrunk so two lines fit) reads broken.
    if (text.find('\n') == std::string::npos &&
        area.h < 2.0f * static_cast<float>(text_.lineHeight(nominal, l.bold)) &&
        ink.h > text_.lineHeight(key.pixels, l.bold) * 3 / 2)
        faults.push_back(describe(e) + " wraps its text where its box holds one line: box " +
                         where(area));
    // Left alignment is the starting value. Centred, a text 120 wide in a box at x = 100 and 200
    // wide starts at 140; right-aligned it starts at 180.
    float x = area.x;
    if (l.align == Align::Center)
        x = area.x + (area.w - ink.w) / 2;
    else if (l.align == Align::Right)
        x = area.right() - ink.w;
    const float y = area.y + (area.h - ink.h) / 2;
    // The ink may be smaller than the measured text block, so its offset within the block is added
    // after rounding the block's corner to whole pixels.
    const Rect drawn{std::round(x) + ink.inkX, std::round(y) + ink.inkY,
                     static_cast<float>(ink.inkW), static_cast<float>(ink.inkH)};
    // What the clip hides is left out first, so text running past its box counts as a fault just
    // where it can be seen.
    const Rect seen = intersect(drawn, clip);
    if (seen.w <= 0 || seen.h <= 0) return;
    if (!inside(seen, area))
        faults.push_back(describe(e) + " draws its text outside its box: text " + where(seen) +
                         ", box " + where(area));
    // A button's or dropdown's own label is covered by its Control item. An input adds its text as
    // well, and the two are not compared since they share one element.
    if (!isControl(e) || e.input) items.push_back({&e, Kind::Text, seen});
}

// Takes the list's first child as the moving content and that child's children as the cards.
void ScreenCheck::checkList(const Element& list, const Rect& shown,
                            std::vector<std::string>& faults) const {
    if (list.childCount() == 0) return;
    const Element& content = *list.child(0);
    if (!content.visible()) return;
    const Rect view = list.worldRect();
    const Rect c = content.worldRect();
    // Scrolled by the player, a list shows part of a row by design; at its start it shows whole
    // rows only.
    if (c.top() < view.top() - kSlack || c.left() < view.left() - kSlack) return;
    for (const auto& card : content.children()) {
        if (!card->visible() || card->isTemplate() || card->removalPending()) continue;
        const Rect r = card->worldRect();
        const Rect seen = intersect(r, shown);
        // A card passes when it is wholly shown or practically out of sight. In a view 500 high
        // with cards of 200 and no gaps, the third spans 400 to 600 and is reported, while a
        // fourth starting at 600 is not.
        if (seen.w <= kSlack || seen.h <= kSlack || inside(r, shown)) continue;
        faults.push_back(describe(*card) + " is cut by the edge of list '" + list.name() +
                         "': card " + where(r) + ", list " + where(shown));
    }
}

void ScreenCheck::checkToasts(const std::vector<Item>& items,
                              std::vector<std::string>& faults) const {
    for (const Item& t : items) {
        // Each toast once, by its own picture (or, without one, its first item).
        if (!toast(*t.e) || (t.e->parent() && toast(*t.e->parent()))) continue;
        const Element& note = *t.e;
        // The toast's whole rectangle is used, not the box of the item that led here, which may be
        // just a line of its text.
        const Rect r = note.worldRect();
        const std::string what =
            "toast '" + note.name() + "' (\"" + shortText(shownText(note)) + "\")";
        // Elements already reported for this toast. An input has both a Control and a Text item
        // and would otherwise be named twice.
        std::vector<const Element*> told;
        for (const Item& i : items) {
            // The toast's own contents and overlaps listed as intended are passed over.
            if (toast(*i.e) || intended(note, *i.e)) continue;
            if (std::find(told.begin(), told.end(), i.e) != told.end()) continue;
            const Rect both = intersect(r, i.box);
            if (both.w <= kSlack || both.h <= kSlack) continue;
            if (i.kind != Kind::Picture) {
                told.push_back(i.e);
                faults.push_back(what + " lies over " + describe(*i.e) + " " + where(both));
                continue;
            }
            // A pop-up with controls is cut by a toast that lies across its edge; a tab's page
            // is the ground toasts float on.
            if (!i.popup || inside(r, i.box) || inside(i.box, r) || !firstControl(*i.e) ||
                shade(*i.e))
                continue;
            told.push_back(i.e);
            faults.push_back(what + " lies across the edge of " + describe(*i.e) + " " +
                             where(both));
        }
    }
}

void ScreenCheck::checkParts(const Scene& scene, std::vector<std::string>& faults) const {
    for (const PanelPart& p : rules_.parts) {
        const Element* panel = scene.findByName(p.panel);
        const Element* part = scene.findByName(p.part);
        // Reported when the part is shown and the panel is not. If either name is not in the scene
        // there is nothing to compare.
        if (!panel || !part || panel->shownInHierarchy() || !part->shownInHierarchy()) continue;
        // A part with no visible control passes even while its panel is closed.
        if (const Element* c = firstControl(*part))
            faults.push_back(describe(*c) + " of '" + p.part + "' is shown while its panel '" +
                             p.panel + "' is closed");
    }
}

void ScreenCheck::checkPlace(const Element& e, std::vector<std::string>& faults) const {
    const Rect r = e.worldRect();
    // A scrolling list shows a part of its content by design, also at the window's edge.
    for (const Element* a = e.parent(); a; a = a->parent())
        if (a->scroll) return;
    // A control that leaves the window gets this fault alone; its panel is not tested as well, so
    // one misplacement is not told twice.
    if (!inside(r, window_)) {
        faults.push_back(describe(e) + " lies partly outside the window: " + where(r));
        return;
    }
    // Climbs to the nearest ancestor that clips or shows a picture of its own; plain grouping
    // elements in between are skipped.
    for (const Element* a = e.parent(); a; a = a->parent()) {
        const bool panel = a->image && a->image->color.a > 0 && !a->image->picture.empty();
        if (!a->clip && !panel) continue;
        if (!inside(r, a->worldRect()))
            faults.push_back(describe(e) + " lies partly outside " +
                             (a->clip ? "the area that clips it, " : "its panel, ") + describe(*a) +
                             ": " + where(r) + ", panel " + where(a->worldRect()));
        // That nearest ancestor settles it, whether the control fits or not; those farther out are
        // not looked at.
        return;
    }
}

}  // namespace caseroll::sdl
