/*
 * Finds the regular and bold font files by trying a list of folders in order; the first folder
 * with the regular file decides both. Subfolders are not searched.
 */
#include "platform/sdl/font_files.hpp"

#include <cstdlib>
#include <filesystem>

namespace caseroll::sdl {

namespace {

constexpr const char* kRegular = "NotoSansCJK-Regular.ttc";
constexpr const char* kBold = "NotoSansCJK-Bold.ttc";

std::vector<std::string> usualFolders() {
    std::vector<std::string> f = {
        "/usr/share/fonts/opentype/noto", "/usr/share/fonts/opentype/noto-cjk",
        "/usr/share/fonts/noto-cjk",      "/usr/share/fonts/google-noto-cjk",
        "/usr/share/fonts/truetype/noto", "/usr/local/share/fonts",
    };
    // An empty variable is skipped like an unset one, as it would give the path "/fonts".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        f.push_back(std::string(xdg) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        f.push_back(std::string(home) + "/.local/share/fonts");
        f.push_back(std::string(home) + "/.fonts");
    }
    return f;
}

}  // namespace

Result<FontFiles> findFontFiles() {
    return findFontFiles(usualFolders());
}

Result<FontFiles> findFontFiles(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    // The error_code overload makes a folder that can't be read count as not found instead of
    // throwing.
    std::error_code ec;
    for (const auto& dir : folders) {
        const fs::path regular = fs::path(dir) / kRegular;
        if (!fs::is_regular_file(regular, ec)) continue;
        const fs::path bold = fs::path(dir) / kBold;
        // A missing bold falls back to the regular here, even if a later folder has a bold file.
        return FontFiles{regular.string(),
                         fs::is_regular_file(bold, ec) ? bold.string() : regular.string()};
    }
    std::string looked;
    for (const auto& dir : folders) looked += "\n  " + dir;
    return Error{
        std::string("no ") + kRegular +
        " found; install the fonts-noto-cjk package (apt-get install fonts-noto-cjk). Looked in:" +
        looked};
}

}  // namespace caseroll::sdl
