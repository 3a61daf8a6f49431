/*
 * Turns JSON layouts into scene elements. buildFile reads a file and passes it to buildNodes,
 * which calls build for a single node or for each one of an array; build either follows an include
 * or creates an element, fills in its parts, attaches controllers and recurses into the children.
 * Structural mistakes return an Error that stops the whole build, with the elements created so far
 * left in the scene, while many settings of a wrong type just keep a default through the small
 * readers at the top. Controllers are only attached here; the game binds and wakes them later.
 */
#include "platform/runtime/scene_builder.hpp"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/scene/scene.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

// True for an empty array, so callers test the size as well.
bool allNumbers(const json& array) {
    for (const auto& v : array)
        if (!v.is_number()) return false;
    return true;
}

// Needs exactly two numbers. Callers pass null for an absent key, which lands in the fallback too.
Vec2 vec2(const json& j, Vec2 fallback) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

Color color(const json& j, Color fallback) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"; anything but hex digits keeps the fallback.
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return fallback;
        // Alpha starts at 1 for the six-digit form. "#ff8000" is read in pairs at 1, 3 and 5,
        // filling slots 0, 1 and 2 with 1, about 0.502 and 0.
        float bytes[4] = {1, 1, 1, 1};
        for (std::size_t i = 1; i < s.size(); i += 2) {
            unsigned v = 0;
            const auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
            // The end test catches a pair such as "1g", where parsing succeeds but stops after one
            // digit.
            if (ec != std::errc() || end != s.data() + i + 2) return fallback;
            bytes[i / 2] = static_cast<float>(v) / 255.0f;
        }
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    // Array channels are used as they are, not divided by 255: [1, 0.5, 0] is a colour with alpha
    // 1.
    if (!j.is_array() || (j.size() != 3 && j.size() != 4) || !allNumbers(j)) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
            j.size() == 4 ? j[3].get<float>() : 1.0f};
}

Align align(const json& j) {
    const std::string s = j.is_string() ? j.get<std::string>() : "center";
    if (s == "left") return Align::Left;
    if (s == "right") return Align::Right;
    return Align::Center;
}

// Reads one key, giving the fallback when it is absent or does not convert. Integers take a path
// of their own through double: 2.9 becomes 2, and 3e9 for an int keeps the fallback.
template <typename T>
T get(const json& node, const char* key, T fallback) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // A whole number out of range keeps the fallback: converting it would be undefined.
        if (!it->is_number()) return fallback;
        const double v = it->get<double>();
        if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
              v <= static_cast<double>(std::numeric_limits<T>::max())))
            return fallback;
        return static_cast<T>(v);
    }
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        return fallback;
    }
}

}  // namespace

Result<json> readJsonFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot read " + path};
    std::stringstream ss;
    ss << in.rdbuf();
    // The last two arguments make a syntax error yield a discarded value instead of an exception,
    // and allow comments in the file.
    json j = json::parse(ss.str(), nullptr, false, true);
    if (j.is_discarded()) return Error{path + " is not valid JSON"};
    return j;
}

Status SceneBuilder::buildFile(const std::string& file, Element& parent) {
    auto j = readJsonFile(dir_ + "/" + file);
    if (!j) return Error{j.error()};
    return buildNodes(*j, parent, 0);
}

// An empty array builds nothing and succeeds; the first node that fails stops its later siblings.
Status SceneBuilder::buildNodes(const json& nodes, Element& parent, int depth) {
    if (nodes.is_array()) {
        for (const auto& node : nodes)
            if (auto st = build(node, parent, depth); !st) return st;
        return Ok{};
    }
    return build(nodes, parent, depth);
}

Status SceneBuilder::build(const json& node, Element& parent, int depth) {
    // Children and includes both add to the depth, so a file that includes itself ends in this
    // error instead of recursing forever.
    if (depth > 64) return Error{"layout nests too deep"};
    if (!node.is_object()) return Error{"a layout element must be an object"};
    if (auto inc = node.find("include"); inc != node.end()) {
        if (!inc->is_string()) return Error{"include needs a file name"};
        const std::string file = inc->get<std::string>();
        if (file.find("..") != std::string::npos || file.find('/') != std::string::npos)
            return Error{"include '" + file + "' must name a file of the layout folder"};
        auto included = readJsonFile(dir_ + "/" + file);
        if (!included) return Error{included.error()};
        // An include without other keys may hold an array of elements; with other keys there must
        // be one object to put them on.
        if (node.size() > 1) {
            // The keys beside the include replace the included element's own, so one template
            // serves elements that differ only in their name, press and controllers.
            if (!included->is_object())
                return Error{"include '" + file + "' with keys of its own must hold one element"};
            // Keys are replaced whole, not merged: a "rect" of only "x" and "w" beside the include
            // discards the included "y" and "h".
            for (auto it = node.begin(); it != node.end(); ++it)
                if (it.key() != "include") (*included)[it.key()] = it.value();
        }
        return buildNodes(*included, parent, depth + 1);
    }
    const std::string name = get<std::string>(node, "name", "");
    // The components below read their settings by key, so each must be an object.
    for (const char* key :
         {"image", "label", "input", "button", "dropdown", "row", "grid", "scroll"})
        if (auto c = node.find(key); c != node.end() && !c->is_object())
            return Error{std::string("'") + key + "' of '" + name + "' must be an object"};
    // Created after the checks above, so a part that is not an object fails before this node adds
    // anything to the scene.
    Element& e = scene_.create(parent, name);
    e.setTag(get<std::string>(node, "tag", ""));
    e.setShown(get<bool>(node, "shown", true));
    e.setTemplate(get<bool>(node, "template", false));
    // The three rect forms are tried in order, and "w" alone selects this one, even beside "fill".
    // {"x": 10, "y": 20, "w": 300} gives position 10, 20 and size 300 by 100.
    if (auto r = node.find("rect"); r != node.end() && r->is_object() && r->contains("w")) {
        // Shorthand: top-left position and size within the parent.
        e.setRect(RectSpec{{0, 0},
                           {0, 0},
                           {0, 0},
                           {get<float>(*r, "x", 0), get<float>(*r, "y", 0)},
                           {get<float>(*r, "w", 100), get<float>(*r, "h", 100)}});
    } else if (r != node.end() && r->is_object() && get<bool>(*r, "fill", false)) {
        e.setRect(RectSpec{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    } else if (r != node.end() && r->is_object()) {
        // "anchor" sets both corners first, then the specific keys override it: anchor [0.5, 1]
        // with anchorMax [1, 1] leaves the minimum at 0.5, 1. Absent keys keep the values of
        // RectSpec.
        RectSpec spec;
        if (auto a = r->find("anchor"); a != r->end())
            spec.anchorMin = spec.anchorMax = vec2(*a, spec.anchorMin);
        spec.anchorMin = vec2(r->value("anchorMin", json()), spec.anchorMin);
        spec.anchorMax = vec2(r->value("anchorMax", json()), spec.anchorMax);
        spec.pivot = vec2(r->value("pivot", json()), spec.pivot);
        spec.pos = vec2(r->value("pos", json()), spec.pos);
        spec.size = vec2(r->value("size", json()), spec.size);
        e.setRect(spec);
    }
    // Taken only as three numbers; any other shape leaves the element's scale untouched.
    if (auto s = node.find("scale");
        s != node.end() && s->is_array() && s->size() == 3 && allNumbers(*s))
        e.setScale({(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>()});
    if (auto j = node.find("image"); j != node.end()) {
        Image img;
        img.picture = Picture::fromKey(get<std::string>(*j, "picture", ""));
        img.backdrop = Picture::fromKey(get<std::string>(*j, "backdrop", ""));
        // value throws when called on something that is not an object, which the check before the
        // element's creation rules out. The null default makes color keep the image's own.
        img.color = color(j->value("color", json()), img.color);
        img.fill = get<float>(*j, "fill", 1.0f);
        img.preserveAspect = get<bool>(*j, "preserveAspect", false);
        img.sliced = get<bool>(*j, "sliced", false);
        e.image = img;
    }
    if (auto j = node.find("label"); j != node.end()) {
        Label l;
        l.text = get<std::string>(*j, "text", "");
        l.size = get<float>(*j, "size", l.size);
        l.color = color(j->value("color", json()), l.color);
        l.align = align(j->value("align", json()));
        l.bold = get<bool>(*j, "bold", false);
        l.tail = get<bool>(*j, "tail", false);
        e.label = l;
    }
    if (auto j = node.find("input"); j != node.end()) {
        TextInput in;
        in.text = get<std::string>(*j, "text", "");
        in.placeholder = get<std::string>(*j, "placeholder", "");
        in.submit = get<std::string>(*j, "submit", "");
        in.maxLength = get<int>(*j, "maxLength", 0);
        e.input = in;
    }
    // Only the operation and its argument come from the layout; interactable, which Game::press
    // tests, keeps its default.
    if (auto j = node.find("button"); j != node.end()) {
        Button b;
        b.op = get<std::string>(*j, "op", "");
        b.arg = get<std::string>(*j, "arg", "");
        e.button = b;
    }
    if (auto j = node.find("dropdown"); j != node.end()) {
        Dropdown d;
        d.value = get<int>(*j, "value", 0);
        // Without "options" the list stays empty, and an option's absent keys become empty texts.
        for (const auto& o : j->value("options", json::array()))
            d.options.push_back({get<std::string>(o, "text", ""), get<std::string>(o, "op", ""),
                                 get<std::string>(o, "arg", "")});
        e.dropdown = d;
    }
    if (auto j = node.find("row"); j != node.end())
        e.row = RowLayout{get<float>(*j, "spacing", 0), get<float>(*j, "padding", 0)};
    if (auto j = node.find("grid"); j != node.end()) {
        GridLayout g;
        g.cell = vec2(j->value("cell", json()), g.cell);
        g.spacing = vec2(j->value("spacing", json()), g.spacing);
        // A count that is absent, not a number or out of range for an int becomes one column.
        g.columns = get<int>(*j, "columns", 1);
        g.padding = get<float>(*j, "padding", 0);
        e.grid = g;
    }
    if (auto j = node.find("scroll"); j != node.end())
        e.scroll = ScrollView{get<bool>(*j, "vertical", true), get<bool>(*j, "horizontal", false)};
    e.hitArea = get<bool>(node, "hit", false);
    e.clip = get<bool>(node, "clip", false);
    for (const auto& cj : node.value("controllers", json::array())) {
        const std::string cls = get<std::string>(cj, "class", "");
        auto c = factory_.make(cls);
        if (!c) return Error{"unknown controller class '" + cls + "' on '" + name + "'"};
        // The bindings are copied because the parsed document is gone once the build returns,
        // while the Binder reads them later, in Game::adopt. Copies of the controller share this
        // one object.
        c->bindings_ = std::make_shared<const json>(cj.value("bind", json::object()));
        e.addComponent(std::move(c));
    }
    // Built last, when the parent has its rect, parts and controllers; an error below passes
    // straight up through each level.
    for (const auto& child : node.value("children", json::array()))
        if (auto st = build(child, e, depth + 1); !st) return st;
    return Ok{};
}

}  // namespace caseroll
