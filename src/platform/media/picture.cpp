/*
 * Lists the PNG files directly inside one asset folder as named pictures, going by file names
 * alone.
 */
#include "platform/media/picture.hpp"

#include <algorithm>
#include <filesystem>

namespace caseroll {

PictureSet FolderPictureLoader::loadFolder(const std::string& folder) const {
    namespace fs = std::filesystem;
    std::string clean = folder;
    while (!clean.empty() && clean.back() == '/') clean.pop_back();
    PictureSet set;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields no entries, so the answer is an empty set.
    for (const auto& entry : fs::directory_iterator(fs::path(root_) / clean, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        const std::string name = entry.path().stem().string();
        set.push_back(Picture{name, clean + "/" + name});
    }
    std::sort(set.begin(), set.end(),
              [](const Picture& a, const Picture& b) { return a.name < b.name; });
    return set;
}

}  // namespace caseroll
