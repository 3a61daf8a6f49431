#pragma once

#include <string>
#include <string_view>

#include "util/png.hpp"

namespace caseroll::server {

// The account picture: a mirrored 5x5 pattern and a colour, both taken from SHA-256 of the id,
// so the same id always gives the same picture.
RgbImage identicon(std::string_view accountId);

inline constexpr int kIdenticonSize = 120;

}  // namespace caseroll::server
