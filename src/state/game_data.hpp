#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/media/picture.hpp"
#include "platform/services/house_advertising.hpp"
#include "platform/util/result.hpp"
#include "rules/rulebook.hpp"
#include "state/label_table.hpp"
#include "state/messages.hpp"
#include "state/record.hpp"

namespace caseroll {

struct Settings {
    std::string backend;
    std::string appVersion;
    std::array<std::string, 17> achievements;  // achiv1 .. achiv17
    std::string leaderboard;
    std::string storeLink, otherGameLink, socialLink;
    std::string chatHost;
    int chatPort = 0;
    std::string chatRoom;    // the address of the channel "general"
    std::string chatDomain;  // where players sign in without an account
    std::string chatAppId;
    std::string adsAppKey;
    // How the house ads load and run.
    HouseAdsConfig houseAds;
    int bundleCoins = 0;
    std::string bundleItem;
    // How long quitting waits for the last save to reach the server.
    double quitWaitSeconds = 5;
    // How long a confirmed opening waits for its roll seed before rolling on the local
    // generator, not verifiable; 0 never asks.
    double fairWaitSeconds = 1.5;
};

// The game's data as loaded from data/: the catalogue, the four cases and the settings.
struct GameData : Rulebook {
    Settings settings;
    MessageCatalogue messages;
    LabelTable labels;
    std::string layoutDir;
    std::string assetDir;
};

Result<GameData> loadGameData(const std::string& dataDir, const std::string& assetDir);

// The case's large-picture array as pictures of the "Large" folder.
PictureSet largePictures(const CaseData& c);

}  // namespace caseroll
