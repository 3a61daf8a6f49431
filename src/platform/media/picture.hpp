#pragma once

#include <string>
#include <vector>

namespace caseroll {

// A picture as the game sees it: its own name (what lookups compare) and the asset key
// ("Folder/name") the renderer draws from. An empty key is no picture.
struct Picture {
    std::string name;
    std::string key;

    bool empty() const { return key.empty(); }
    bool operator==(const Picture&) const = default;
    static Picture fromKey(const std::string& key) {
        const auto slash = key.rfind('/');
        return Picture{slash == std::string::npos ? key : key.substr(slash + 1), key};
    }
};

using PictureSet = std::vector<Picture>;

// Loads every picture of an asset folder ("Sprites/"), each with its name, in name order.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual PictureSet loadFolder(const std::string& folder) const = 0;
};

// Lists the PNG files of a folder under the asset root. Pixels are left to the renderer.
class FolderPictureLoader final : public PictureLoader {
public:
    explicit FolderPictureLoader(std::string assetRoot) : root_(std::move(assetRoot)) {}
    PictureSet loadFolder(const std::string& folder) const override;

private:
    std::string root_;
};

}  // namespace caseroll
