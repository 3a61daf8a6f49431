/*
 * Lists pictures as names paired with drawing functions to be called later. Smoke and rank entries
 * come first, then one entry per distinct case picture, then the UI groups; a shared set of names
 * lets the built-in cases fill only the gaps left by the data.
 */
#include "pictures.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace caseroll::artgen {

std::vector<Picture> fixed_pictures(const std::vector<CaseArt>& cases) {
    std::vector<Picture> out;
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> smokes{{
        {"Simple", "simple"},
        {"Aqua", "aqua"},
        {"Blue", "blue"},
        {"Purple", "purple"},
        {"Pink", "pink"},
        {"Red", "red"},
    }};
    for (const auto& [suffix, rarity] : smokes) {
        const Rgb c = rarity_color(rarity);
        // Capturing the colour by value keeps the function valid after the loop moves on.
        out.push_back({"Smokes/up" + std::string(suffix), [c] { return render_smoke(c, true); }});
        out.push_back(
            {"Smokes/down" + std::string(suffix), [c] { return render_smoke(c, false); }});
    }
    for (int rank = 1; rank <= 18; ++rank)
        out.push_back({"RanksIco/" + std::to_string(rank), [rank] { return render_rank(rank); }});

    // Cases listed in the data keep their number's colour scheme.
    std::set<std::string> seen;
    for (const CaseArt& c : cases) {
        // The first case to use a picture wins; later ones with the same name are skipped whatever
        // their number.
        if (!seen.insert(c.picture).second) continue;
        const int scheme = c.number;
        out.push_back({"UI/" + c.picture, [scheme] { return render_case(scheme); }});
    }
    for (int n = 0; n < 4; ++n) {
        const std::string name = "case" + std::to_string(n);
        if (seen.insert(name).second) out.push_back({"UI/" + name, [n] { return render_case(n); }});
    }
    // Elements of an initializer list are const, so moving p.draw works because list is a copy.
    for (auto list : {ui_widgets(), ui_misc(), ui_icons(), ui_medals(), ui_dialogs(), ui_ads()})
        for (Picture& p : list) out.push_back({"UI/" + p.name, std::move(p.draw)});
    return out;
}

}  // namespace caseroll::artgen
