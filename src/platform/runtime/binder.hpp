#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/media/audio.hpp"
#include "platform/media/picture.hpp"
#include "platform/scene/element.hpp"
#include "platform/scene/geometry.hpp"

namespace caseroll {

class Controller;
struct GameEvent;

// Binds a controller's declared fields from the scene data. An element reference absent from
// the data is looked up by its field name, first below the controller's own element, then in
// the whole scene; "./path" is relative to the controller's element. What cannot be bound is
// collected as an error: a missing element is a scene-building error.
class Binder {
public:
    Binder(Controller& c, const nlohmann::json* bindings, std::vector<std::string>& errors);

    void ref(std::string_view field, ElementRef& out);
    void optionalRef(std::string_view field, ElementRef& out);
    void refs(std::string_view field, std::vector<ElementRef>& out);
    // Like refs, but a field the data leaves out binds no elements.
    void optionalRefs(std::string_view field, std::vector<ElementRef>& out);
    // Pictures default to "UI/<field>", clips to "Sounds/<field>".
    void picture(std::string_view field, Picture& out);
    void clip(std::string_view field, AudioClip& out);
    void clips(std::string_view field, std::vector<AudioClip>& out);
    // Plain values keep their constructed default when the data does not set them.
    void value(std::string_view field, int& out);
    void value(std::string_view field, float& out);
    void value(std::string_view field, std::string& out);
    void value(std::string_view field, Vec2& out);
    // Listeners as a list of {"op": "Class.op", "arg": "..."}; none when the data sets none.
    void event(std::string_view field, GameEvent& out);

private:
    const nlohmann::json* find(std::string_view field) const;
    Element* resolve(const std::string& target);
    void fail(std::string_view field, const std::string& why);

    Controller& c_;
    const nlohmann::json* bindings_;
    std::vector<std::string>& errors_;
};

}  // namespace caseroll
