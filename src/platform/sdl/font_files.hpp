#pragma once

#include <string>
#include <vector>

#include "platform/util/result.hpp"

namespace caseroll::sdl {

// The one face family every label is drawn with: it covers Latin, Cyrillic, Chinese,
// Japanese and Korean, so no language needs a fallback chain.
struct FontFiles {
    std::string regular;
    std::string bold;  // the regular file when the bold one is missing
};

// Looks in the usual places of the fonts-noto-cjk package (and the user's font folders).
Result<FontFiles> findFontFiles();
Result<FontFiles> findFontFiles(const std::vector<std::string>& folders);

}  // namespace caseroll::sdl
