/*
 * Loads the item and case lists from JSON and turns them into art descriptions. Both loaders go
 * through read_json, then walk one array and check each entry before adding it to the result. The
 * first bad entry ends the load with an error text, so a caller gets either the whole list or
 * nothing.
 */
#include "catalogue.hpp"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

namespace caseroll::artgen {

namespace {

using nlohmann::json;
using tools::Error;

template <class E, std::size_t N>
std::optional<E> lookup(const std::array<std::pair<std::string_view, E>, N>& table,
                        std::string_view name) {
    for (const auto& [key, value] : table)
        if (key == name) return value;
    return std::nullopt;
}

// The size has to match the rows. A spare slot would hold an empty name paired with Shape::Blade,
// and an item without a shape would then match it. A new Shape needs a row here, or parse_item
// rejects its name.
constexpr std::array<std::pair<std::string_view, Shape>, 10> kShapes{{
    {"blade", Shape::Blade},
    {"pistol", Shape::Pistol},
    {"rifle", Shape::Rifle},
    {"smg", Shape::Smg},
    {"shotgun", Shape::Shotgun},
    {"sniper", Shape::Sniper},
    {"gloves", Shape::Gloves},
    {"axe", Shape::Axe},
    {"bow", Shape::Bow},
    {"hammer", Shape::Hammer},
}};

constexpr std::array<std::pair<std::string_view, Pattern>, 10> kPatterns{{
    {"solid", Pattern::Solid},
    {"stripes", Pattern::Stripes},
    {"camo", Pattern::Camo},
    {"flame", Pattern::Flame},
    {"dots", Pattern::Dots},
    {"waves", Pattern::Waves},
    {"hex", Pattern::Hex},
    {"marble", Pattern::Marble},
    {"circuit", Pattern::Circuit},
    {"stars", Pattern::Stars},
}};

tools::Result<json> read_json(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"cannot open " + file.string()};
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad input comes back as a discarded value, which the next line turns
    // into an error.
    json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Error{file.string() + ": not valid JSON"};
    return doc;
}

// A missing key and a value that isn't a string both give an empty string, so callers need to test
// just for that.
std::string text_field(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

tools::Result<ItemArt> parse_item(const json& entry, std::size_t index) {
    const std::string where = "catalogue item " + std::to_string(index);
    if (!entry.is_object()) return Error{where + ": not an object"};
    ItemArt item;
    item.sprite = text_field(entry, "SpriteName");
    item.rarity = text_field(entry, "type");
    if (item.sprite.empty()) return Error{where + ": missing SpriteName"};
    // The name becomes a file name in generate_all, so slashes, dots and capitals are refused:
    // ak_47 passes, AK-47 fails at the A.
    for (char c : item.sprite) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!fine) return Error{where + ": SpriteName '" + item.sprite + "' has a bad character"};
    }
    const auto art = entry.find("art");
    if (art == entry.end() || !art->is_object()) return Error{where + ": missing art"};
    const auto shape = lookup(kShapes, text_field(*art, "shape"));
    const auto pattern = lookup(kPatterns, text_field(*art, "pattern"));
    // A missing colour arrives as an empty string, which parse_hex refuses by its length.
    const auto primary = parse_hex(text_field(*art, "primary"));
    const auto secondary = parse_hex(text_field(*art, "secondary"));
    if (!shape) return Error{where + ": unknown art.shape"};
    if (!pattern) return Error{where + ": unknown art.pattern"};
    if (!primary || !secondary) return Error{where + ": colours must be #rrggbb"};
    item.shape = *shape;
    item.pattern = *pattern;
    item.primary = *primary;
    item.secondary = *secondary;
    return item;
}

}  // namespace

tools::Result<std::vector<ItemArt>> load_catalogue(const std::filesystem::path& file) {
    auto doc = read_json(file);
    if (!doc) return Error{doc.error()};
    // find on a document that isn't an object gives end(), so a bare array at the top ends in this
    // error too.
    const auto items = doc->find("items");
    if (items == doc->end() || !items->is_array()) return Error{file.string() + ": no items array"};
    std::vector<ItemArt> out;
    for (std::size_t i = 0; i < items->size(); ++i) {
        auto item = parse_item((*items)[i], i);
        if (!item) return Error{item.error()};
        out.push_back(std::move(*item));
    }
    return out;
}

tools::Result<std::vector<CaseArt>> load_cases(const std::filesystem::path& file) {
    auto doc = read_json(file);
    if (!doc) return Error{doc.error()};
    const auto cases = doc->find("cases");
    if (cases == doc->end() || !cases->is_array()) return Error{file.string() + ": no cases array"};
    std::vector<CaseArt> out;
    for (const auto& entry : *cases) {
        if (!entry.is_object()) return Error{file.string() + ": case is not an object"};
        CaseArt art;
        const auto number = entry.find("number");
        // The number is optional: if it is absent or written as 2.0, art.number keeps its default
        // 0.
        if (number != entry.end() && number->is_number_integer()) art.number = number->get<int>();
        art.picture = text_field(entry, "picture");
        if (art.picture.empty()) return Error{file.string() + ": case without picture"};
        out.push_back(std::move(art));
    }
    return out;
}

}  // namespace caseroll::artgen
