#pragma once

#include <string>
#include <vector>

namespace caseroll {

// What the game asks of the device it runs on.
class Device {
public:
    virtual ~Device() = default;
    // The system language as the platform's language enumeration numbers it
    // (English 10, Russian 30, German 15, ...).
    virtual int systemLanguage() const = 0;
    virtual bool hasNetwork() const = 0;
    virtual void openLink(const std::string& url) = 0;
    virtual void quitApplication() = 0;
    virtual std::string appVersion() const = 0;
    // Deletes a file of the application's data folder; false when there was none.
    virtual bool deleteDataFile(const std::string& name) = 0;
};

// A device whose answers tests set, and which records what it was asked to do.
class FakeDevice final : public Device {
public:
    int language = 10;
    bool network = true;
    std::string version = "1.0.0";
    std::vector<std::string> openedLinks;
    std::vector<std::string> deletedFiles;
    bool quitAsked = false;

    int systemLanguage() const override { return language; }
    bool hasNetwork() const override { return network; }
    void openLink(const std::string& url) override { openedLinks.push_back(url); }
    void quitApplication() override { quitAsked = true; }
    std::string appVersion() const override { return version; }
    bool deleteDataFile(const std::string& name) override {
        deletedFiles.push_back(name);
        return false;
    }
};

// The desktop this build runs on: language from the user's preferred locales (the window
// system's list, else the environment), links through xdg-open, the data folder under
// XDG_DATA_HOME.
class DesktopDevice final : public Device {
public:
    DesktopDevice(std::string dataDir, std::string version,
                  std::vector<std::string> preferredLocales = {})
        : dataDir_(std::move(dataDir)),
          version_(std::move(version)),
          preferredLocales_(std::move(preferredLocales)) {}
    int systemLanguage() const override;
    bool hasNetwork() const override { return true; }
    void openLink(const std::string& url) override;
    void quitApplication() override { quit_ = true; }
    std::string appVersion() const override { return version_; }
    bool deleteDataFile(const std::string& name) override;
    bool quitRequested() const { return quit_; }
    // Reports `value` whatever the user's locales say (a run started with a language).
    void setSystemLanguage(int value) { forced_ = value; }

private:
    std::string dataDir_;
    std::string version_;
    // Most preferred first, as "de_DE" or "de"; empty when the window system gave none.
    std::vector<std::string> preferredLocales_;
    int forced_ = 0;
    bool quit_ = false;
};

// The locale's language code ("de_DE.UTF-8" -> 15); English for anything not one of the nine.
int languageFromLocale(const std::string& locale);

// The language of the first preferred locale, else of the environment (LANGUAGE's first
// entry, LC_ALL, LC_MESSAGES, LANG, the first one set); English when nothing is set.
int preferredLanguage(const std::vector<std::string>& preferredLocales);

}  // namespace caseroll
