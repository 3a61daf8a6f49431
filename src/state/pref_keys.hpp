/*
 * Gives each preference key one shared constant, so that code reading a value and code writing it
 * use the same text. The constants are inline, so every source file that includes them shares one
 * definition.
 */
#pragma once

#include <string_view>

// Every key of the preference store. The store is emptied at every launch; the player record
// is the only lasting copy of what these hold.
namespace caseroll::keys {

inline constexpr std::string_view AnotherName = "AnotherName";
inline constexpr std::string_view Ban = "Ban";
inline constexpr std::string_view BuyMoment = "BuyMoment";
// PlayerState::setByKey accepts this key and Coins, Exp, Rank and WeapCount, matched with exact
// case.
inline constexpr std::string_view CaseCount = "CaseCount";
inline constexpr std::string_view Coins = "Coins";
inline constexpr std::string_view Exp = "Exp";
inline constexpr std::string_view Free = "Free";
inline constexpr std::string_view GoToTimer = "GoToTimer";
inline constexpr std::string_view Language = "Language";
inline constexpr std::string_view LastAd = "LastAd";
inline constexpr std::string_view LastRewardAd = "LastRewardAd";
inline constexpr std::string_view LastSeen = "LastSeen";
inline constexpr std::string_view Rank = "Rank";
// Here the constant's name differs from its text; inside this namespace, a constant called
// SaveData would hide the record struct of that name.
inline constexpr std::string_view SaveDataKey = "SaveData";
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view TempCase = "TempCase";
inline constexpr std::string_view WeapCount = "WeapCount";
inline constexpr std::string_view cache2 = "cache2";
inline constexpr std::string_view donate = "donate";
inline constexpr std::string_view donatechas = "donatechas";
inline constexpr std::string_view googleid = "googleid";
inline constexpr std::string_view noads = "noads";
inline constexpr std::string_view precache = "precache";
// Shown as the player's name only while AnotherName is not stored.
inline constexpr std::string_view username = "username";

}  // namespace caseroll::keys
