#pragma once

#include <string_view>

#include "platform/scene/element.hpp"

namespace caseroll {

// Shows a rarity's name in its colour on a label; an unknown type leaves the label empty.
void showRarity(const ElementRef& label, std::string_view type);

}  // namespace caseroll
