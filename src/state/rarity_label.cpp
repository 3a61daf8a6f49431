/*
 * Picks readable colours for rarity captions by computing relative luminance. A caption is
 * lightened until it is bright enough, while a filter keeps its colour and has its backing chosen
 * by contrast instead.
 */
#include "state/rarity_label.hpp"

#include <algorithm>
#include <cmath>

#include "rules/rarity.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// Undoes the sRGB curve, since luminance weights apply to linear light: 0.5 becomes about 0.21.
float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float luminance(float r, float g, float b) {
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// The backing's two shades, as tints of its white picture.
constexpr Color kLightBacking{0.96f, 0.97f, 1.0f, 1};
constexpr Color kDarkBacking{0.07f, 0.08f, 0.12f, 1};

}  // namespace

Color captionColor(const RarityClass& r) {
    const Rgba c = r.filterColor;
    // The least white mixed in that lifts the colour to the wanted luminance.
    constexpr float kStep = 0.05f;
    // The extra half step lets t reach about 1 despite float rounding. Pure blue starts at 0.07,
    // gets 0.37 at t = 0.6 and stops at 0.65 with about 0.42, giving (0.65, 0.65, 1).
    for (float t = 0; t <= 1.0f + kStep / 2; t += kStep) {
        const float mr = c.r + (1 - c.r) * t, mg = c.g + (1 - c.g) * t, mb = c.b + (1 - c.b) * t;
        if (luminance(mr, mg, mb) >= kCaptionLuminance) return {mr, mg, mb, c.a};
    }
    return {1, 1, 1, c.a};
}

void showFilterCaption(const ElementRef& label, Color colour) {
    Element* e = label.get();
    if (!e || !e->label) return;
    e->label->color = colour;
    if (!e->image) return;
    const float text = luminance(colour.r, colour.g, colour.b);
    const auto lum = [](Color c) { return luminance(c.r, c.g, c.b); };
    // Black text scores about 19.7 on the light shade and 1.1 on the dark one; a tie goes to
    // light.
    const bool light = contrast(text, lum(kLightBacking)) >= contrast(text, lum(kDarkBacking));
    e->image->color = light ? kLightBacking : kDarkBacking;
}

void showRarity(Game& game, const ElementRef& label, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    label.setText(r ? caption(game, r->filterLabel) : std::string());
    // An unknown type leaves the label's previous colour in place.
    if (Element* e = label.get(); e && e->label && r) e->label->color = captionColor(*r);
}

}  // namespace caseroll
