#pragma once
// The pictures that do not depend on the item catalogue.
#include <functional>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "catalogue.hpp"
#include "color.hpp"

namespace caseroll::artgen {

struct Picture {
    std::string name;  // "Folder/name", without extension
    std::function<Canvas()> draw;
};

// Smokes, rank badges and UI pieces; case pictures for every case listed plus case0..case3.
std::vector<Picture> fixed_pictures(const std::vector<CaseArt>& cases);

Canvas render_smoke(Rgb color, bool up);
Canvas render_rank(int rank);
Canvas render_case(int scheme);
std::vector<Picture> ui_widgets();
std::vector<Picture> ui_misc();
std::vector<Picture> ui_icons();
std::vector<Picture> ui_medals();
std::vector<Picture> ui_dialogs();
std::vector<Picture> ui_ads();

}  // namespace caseroll::artgen
