#include "state/rarity_label.hpp"

#include <cmath>

#include "rules/rarity.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float luminance(float r, float g, float b) {
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

}  // namespace

Color captionColor(const RarityClass& r) {
    const Rgba c = r.filterColor;
    // The least white mixed in that lifts the colour to the wanted luminance.
    constexpr float kStep = 0.05f;
    for (float t = 0; t <= 1.0f + kStep / 2; t += kStep) {
        const float mr = c.r + (1 - c.r) * t, mg = c.g + (1 - c.g) * t, mb = c.b + (1 - c.b) * t;
        if (luminance(mr, mg, mb) >= kCaptionLuminance) return {mr, mg, mb, c.a};
    }
    return {1, 1, 1, c.a};
}

void showRarity(Game& game, const ElementRef& label, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    label.setText(r ? caption(game, r->filterLabel) : std::string());
    if (Element* e = label.get(); e && e->label && r) e->label->color = captionColor(*r);
}

}  // namespace caseroll
