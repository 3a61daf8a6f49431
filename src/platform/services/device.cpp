/*
 * Turns locale strings into language numbers and carries out the desktop's link opening and file
 * deletion. A language forced on the device wins over the preferred locales, which win over the
 * environment. Both of those end in languageFromLocale.
 */
#include "platform/services/device.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace caseroll {

int languageFromLocale(const std::string& locale) {
    // Only the first two characters count, so "pt_BR.UTF-8" and "pt" both give 28. An empty string
    // or "C" matches no entry and falls through to 10.
    const std::string code = locale.substr(0, 2);
    static const std::pair<const char*, int> codes[] = {{"ru", 30}, {"en", 10}, {"zh", 6},
                                                        {"ko", 23}, {"ja", 22}, {"es", 34},
                                                        {"pt", 28}, {"fr", 14}, {"de", 15}};
    for (const auto& [c, v] : codes)
        if (code == c) return v;
    return 10;
}

int preferredLanguage(const std::vector<std::string>& preferredLocales) {
    if (!preferredLocales.empty()) return languageFromLocale(preferredLocales.front());
    // A variable set to an empty string counts as unset. LANGUAGE may be a list: "de:en" is cut at
    // the colon to "de" and gives 15.
    if (const char* v = std::getenv("LANGUAGE"); v && *v) {
        const std::string list(v);
        return languageFromLocale(list.substr(0, list.find(':')));
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageFromLocale(v);
    return 10;
}

int DesktopDevice::systemLanguage() const {
    // Zero means nothing is forced.
    return forced_ ? forced_ : preferredLanguage(preferredLocales_);
}

void DesktopDevice::openLink(const std::string& url) {
    // Only web links, handed over as one argument: no shell ever sees the text.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
}

bool DesktopDevice::deleteDataFile(const std::string& name) {
    // A bare file name of the data folder; anything with a path part is refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    // With an error code, remove reports a failure as false instead of throwing.
    std::error_code ec;
    return std::filesystem::remove(std::filesystem::path(dataDir_) / name, ec);
}

}  // namespace caseroll
