/*
 * Fixes the vocabulary of the runtime texts at compile time, the languages and the message keys,
 * and declares the loaded catalogue with the functions that choose a text from it. parseMessages
 * checks the JSON against kAll and kLanguages, so after a successful load every pair of key and
 * language has a non-empty text. A caller passes a key constant with the preferences and the
 * device to message(), which works out the language and looks the text up. The language is worked
 * out anew in each call, so a text fetched before a change of language has to be fetched again.
 */
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/util/result.hpp"

namespace caseroll {

// Only passed by reference in the declarations below, so the names are enough here and this header
// does not pull in the two others.
class PreferenceStore;
class Device;

// A language as stored under "Language" and as the platform numbers it.
struct LanguageName {
    // Compared letter for letter with the language names in messages.json, labels.json and
    // captions.json and with the player's stored choice. A changed spelling must be changed in the
    // data files as well, and a choice already stored under the old name would no longer match.
    std::string_view name;
    // Matched against the device's number by languageOfSystem: 30 gives Russian, and a number not
    // in the table gives English. The nine values differ from each other and none is 0, which
    // systemValueOf returns for an unknown name.
    int systemValue;
};

// This table decides what a complete translation is. Adding a language here makes every message
// key, label row and caption row need a text in it, or the load fails. Taking one out makes
// parseMessages refuse the texts left under that name in messages.json, while the label parser
// passes over them. The order matters only for which missing language is reported first, since the
// lookups by name and by number walk the entries until one matches.
inline constexpr std::array<LanguageName, 9> kLanguages{{{"Russian", 30},
                                                         {"English", 10},
                                                         {"Chinese", 6},
                                                         {"Korean", 23},
                                                         {"Japanese", 22},
                                                         {"Spanish", 34},
                                                         {"Portuguese", 28},
                                                         {"French", 14},
                                                         {"German", 15}}};

// Keys of the runtime messages; callers name them through these so a typo fails to compile.
namespace msg {
// The identifier is for the code, the string is the key in messages.json, and the two need not
// look alike. A string changed on one side alone fails the load, as parseMessages refuses both an
// unknown key in the file and a known key without texts. The strings must also differ from each
// other: two constants with one string would share one text and still pass the check. When a
// lookup finds nothing, message() returns the string itself, here "no_coins".
inline constexpr std::string_view NoCoins = "no_coins";
inline constexpr std::string_view ItemBought = "item_bought";
inline constexpr std::string_view ItemSold = "item_sold";
inline constexpr std::string_view YouGot = "you_got";
inline constexpr std::string_view NoGameServices = "no_game_services";
inline constexpr std::string_view RankUp = "rank_up";
// SellFor, SellsFor and SellAll are further keys with similar names. Each is translated
// separately, so using one in place of another compiles and loads and shows only as a wrong text.
inline constexpr std::string_view BtnSell = "btn_sell";
inline constexpr std::string_view BtnClose = "btn_close";
inline constexpr std::string_view BtnBuy = "btn_buy";
inline constexpr std::string_view BtnCancel = "btn_cancel";
inline constexpr std::string_view WaitVideo = "wait_video";
// freeTimerText appends the digits directly to this text, with nothing put between them. A space
// or colon wanted before the time must therefore end the translation in messages.json: a text
// "Free in " with 1 minute and 1 second gives "Free in 01:01".
inline constexpr std::string_view FreeTimer = "free_timer";
inline constexpr std::string_view PromoUsed = "promo_used";
inline constexpr std::string_view PromoOk = "promo_ok";
// Not the text for an empty field; that is PromoEmpty, just below.
inline constexpr std::string_view PromoMissing = "promo_missing";
// Pressing send with nothing typed.
inline constexpr std::string_view PromoEmpty = "promo_empty";
// The leaderboard panel: the player's own place, or that there is none yet.
inline constexpr std::string_view LeaderPlace = "leader_place";
// For a player without a place. LeaderEmpty is a separate key with its own translations.
inline constexpr std::string_view LeaderNone = "leader_none";
// Shown while quitting waits for the last save.
inline constexpr std::string_view Saving = "saving";

// The odds panel, the history panel and the quick openings.
inline constexpr std::string_view OddsButton = "odds_button";
inline constexpr std::string_view OddsTitle = "odds_title";
inline constexpr std::string_view OddsPerCell = "odds_per_cell";
inline constexpr std::string_view OddsStattrack = "odds_stattrack";
inline constexpr std::string_view OddsValue = "odds_value";
inline constexpr std::string_view HistoryButton = "history_button";
inline constexpr std::string_view HistoryOpen = "history_open";
inline constexpr std::string_view HistoryBuy = "history_buy";
inline constexpr std::string_view HistoryContract = "history_contract";
inline constexpr std::string_view HistorySale = "history_sale";
inline constexpr std::string_view HistoryEmpty = "history_empty";
// Not the same key as ReconnectOffline or ConnectFailed; each of the three has its own nine texts.
inline constexpr std::string_view HistoryOffline = "history_offline";
inline constexpr std::string_view HistoryPage = "history_page";
inline constexpr std::string_view HistoryPrev = "history_prev";
inline constexpr std::string_view HistoryNext = "history_next";
// The stats_ keys stand together here but in two runs in kAll: StatsOpenings to StatsExpected and,
// much later, StatsCases to StatsPaid. The split changes nothing, because knownKey searches the
// whole array and the completeness check walks it to the end.
inline constexpr std::string_view StatsOpenings = "stats_openings";
inline constexpr std::string_view StatsSpent = "stats_spent";
// One of four keys ending in _value, with OddsValue, ItemValue and SaleValue. Neither the compiler
// nor the load catches a mix-up, because all four are known keys with texts.
inline constexpr std::string_view StatsValue = "stats_value";
inline constexpr std::string_view StatsNet = "stats_net";
inline constexpr std::string_view StatsBest = "stats_best";
inline constexpr std::string_view StatsExpected = "stats_expected";
inline constexpr std::string_view StatsCases = "stats_cases";
inline constexpr std::string_view StatsShop = "stats_shop";
inline constexpr std::string_view StatsContracts = "stats_contracts";
inline constexpr std::string_view StatsSales = "stats_sales";
inline constexpr std::string_view StatsPaid = "stats_paid";
// Differs from SellFor by one letter, in the identifier as in the string. Both are in kAll, so
// both need their nine texts, and neither stands in for the other.
inline constexpr std::string_view SellsFor = "sells_for";
inline constexpr std::string_view ContractRule = "contract_rule";
inline constexpr std::string_view ContractHintOnly = "contract_hint_only";
inline constexpr std::string_view ContractHintShowAll = "contract_hint_show_all";
inline constexpr std::string_view ContractHintNone = "contract_hint_none";
inline constexpr std::string_view ItemValue = "item_value";
// The lookup compares whole keys, so it does not matter that no_coins is the beginning of this
// string.
inline constexpr std::string_view NoCoinsNeed = "no_coins_need";
inline constexpr std::string_view NameCut = "name_cut";
inline constexpr std::string_view BtnSkip = "btn_skip";
// Written without an underscore before the 10, and the file must do the same: "btn_open_10" would
// be refused as an unknown key.
inline constexpr std::string_view BtnOpen10 = "btn_open10";
inline constexpr std::string_view ForFree = "for_free";
inline constexpr std::string_view BtnKeep = "btn_keep";
// Easily exchanged with KeptAll, which is kept_all among the confirmations further down; both are
// known keys, so the load accepts either.
inline constexpr std::string_view KeepAll = "keep_all";
inline constexpr std::string_view SellAll = "sell_all";
inline constexpr std::string_view DropsSold = "drops_sold";
inline constexpr std::string_view ContractResults = "contract_results";
// What a first-time player is told: values, the paid opening, empty lists, a failed connect.
inline constexpr std::string_view SellFor = "sell_for";
inline constexpr std::string_view SaleValue = "sale_value";
inline constexpr std::string_view ConfirmOpen = "confirm_open";
inline constexpr std::string_view InvEmpty = "inv_empty";
inline constexpr std::string_view InvNoMatch = "inv_no_match";
inline constexpr std::string_view ConnectFailed = "connect_failed";
inline constexpr std::string_view LeaderEmpty = "leader_empty";
// What went wrong with a save, when it was not the connection.
inline constexpr std::string_view NoLocalSave = "local_save_failed";
inline constexpr std::string_view OpenNotSaved = "open_not_saved";
inline constexpr std::string_view SaveRefused = "save_refused";
inline constexpr std::string_view ServerNewer = "server_newer";
inline constexpr std::string_view RecordRefused = "record_refused";
// The string does not follow the identifier: messages.json must use credential_set_aside, and
// key_damaged would be refused as unknown. NoLocalSave at the head of this group is a similar
// case, with local_save_failed.
inline constexpr std::string_view KeyDamaged = "credential_set_aside";
// A damaged file of the data folder, set aside: what it held, then where it now is.
inline constexpr std::string_view HistoryQueueDamaged = "history_queue_damaged";
// The second text for one event: HistoryQueueDamaged tells what the file held, this one where it
// now is. They are two lookups and two translations, to be worded with that order in mind.
inline constexpr std::string_view FileKeptAs = "file_kept_as";
// Two devices' saves of one account, the player choosing which one stays.
inline constexpr std::string_view SaveConflict = "save_conflict";
inline constexpr std::string_view ConflictThisDevice = "conflict_this_device";
inline constexpr std::string_view ConflictServer = "conflict_server";
// KeepThisDevice and ConflictThisDevice, like KeepServer and ConflictServer, are pairs of separate
// keys; the words they share link nothing in the code.
inline constexpr std::string_view KeepThisDevice = "keep_this_device";
inline constexpr std::string_view KeepServer = "keep_server";
inline constexpr std::string_view ConflictKept = "conflict_kept";
// Checking draws in the history: marks, the verdicts of Verify, the seeds row.
inline constexpr std::string_view FairVerify = "fair_verify";
inline constexpr std::string_view FairVerifiable = "fair_verifiable";
inline constexpr std::string_view FairNotRevealed = "fair_not_revealed";
inline constexpr std::string_view FairNotVerifiable = "fair_not_verifiable";
// Close in name to FairCheckFailed, which in turn is one word away from FairChangeFailed. All
// three load as known keys, so a wrong pick here shows only in the text.
inline constexpr std::string_view FairChecked = "fair_checked";
inline constexpr std::string_view FairMismatch = "fair_mismatch";
inline constexpr std::string_view FairSame = "fair_same";
inline constexpr std::string_view FairDiffers = "fair_differs";
inline constexpr std::string_view FairBadCommitment = "fair_bad_commitment";
inline constexpr std::string_view FairCheckFailed = "fair_check_failed";
inline constexpr std::string_view FairSeeds = "fair_seeds";
inline constexpr std::string_view FairSetSeed = "fair_set_seed";
inline constexpr std::string_view FairRotate = "fair_rotate";
inline constexpr std::string_view FairSeedInvalid = "fair_seed_invalid";
inline constexpr std::string_view FairChanging = "fair_changing";
inline constexpr std::string_view FairChangeFailed = "fair_change_failed";
inline constexpr std::string_view FairRevealed = "fair_revealed";
inline constexpr std::string_view FairDropSeeded = "fair_drop_seeded";
inline constexpr std::string_view FairDropLocal = "fair_drop_local";
inline constexpr std::string_view FairCommitment = "fair_commitment";
// Last of the 21 fair_ keys. In kAll they stand in this same order, directly after
// ContractResults; keeping the two runs alike makes a left-out key easy to spot by eye.
inline constexpr std::string_view FairWaiting = "fair_waiting";

// A ready rewarded video, and one closed before its reward.
inline constexpr std::string_view VideoReady = "video_ready";
inline constexpr std::string_view VideoClosedEarly = "video_closed_early";
// Reconnect pressed again without a network: its attempt number.
inline constexpr std::string_view ReconnectOffline = "reconnect_offline";
// The short confirmations of a rename, a store purchase and its parts, and a keep.
inline constexpr std::string_view NameSaved = "name_saved";
inline constexpr std::string_view NameCleared = "name_cleared";
inline constexpr std::string_view PurchaseDone = "purchase_done";
inline constexpr std::string_view GrantCoins = "grant_coins";
// The string has no underscore within noads, and the file must spell it the same way: grant_no_ads
// would be an unknown key.
inline constexpr std::string_view GrantNoAds = "grant_noads";
inline constexpr std::string_view GrantPass = "grant_pass";
inline constexpr std::string_view KeptOne = "kept_one";
inline constexpr std::string_view KeptAll = "kept_all";
// The marks of the Open x10 cards already decided.
inline constexpr std::string_view TenKept = "ten_kept";
// Separate from ItemSold and DropsSold, so the mark on a card can be reworded without changing
// either of them.
inline constexpr std::string_view TenSold = "ten_sold";
// The purchase dialog's quantity field corrected, or not a number.
inline constexpr std::string_view QuantityRange = "quantity_range";
inline constexpr std::string_view QuantityNotNumber = "quantity_not_number";
// What the bundle offer holds.
inline constexpr std::string_view BundleHolds = "bundle_holds";

// The list parseMessages works from: a key in the file must be in it, and each entry needs all
// nine languages, so a load covers 119 x 9 = 1071 texts. A new key needs its constant, its entry
// here with the size raised, and its texts in messages.json, all together. With the size raised
// but the entry left out, the last element is an empty key, which would need texts too. With the
// entry but the old size the code does not compile. A constant left out of the array compiles, but
// its key in the file is refused.
inline constexpr std::array<std::string_view, 119> kAll{NoCoins,
                                                        ItemBought,
                                                        ItemSold,
                                                        YouGot,
                                                        NoGameServices,
                                                        RankUp,
                                                        BtnSell,
                                                        BtnClose,
                                                        BtnBuy,
                                                        BtnCancel,
                                                        WaitVideo,
                                                        FreeTimer,
                                                        PromoUsed,
                                                        PromoOk,
                                                        PromoMissing,
                                                        PromoEmpty,
                                                        LeaderPlace,
                                                        LeaderNone,
                                                        OddsButton,
                                                        OddsTitle,
                                                        OddsPerCell,
                                                        OddsStattrack,
                                                        OddsValue,
                                                        HistoryButton,
                                                        HistoryOpen,
                                                        HistoryBuy,
                                                        HistoryContract,
                                                        HistorySale,
                                                        HistoryEmpty,
                                                        HistoryOffline,
                                                        HistoryPage,
                                                        HistoryPrev,
                                                        HistoryNext,
                                                        StatsOpenings,
                                                        StatsSpent,
                                                        StatsValue,
                                                        StatsNet,
                                                        StatsBest,
                                                        StatsExpected,
                                                        BtnSkip,
                                                        BtnOpen10,
                                                        ForFree,
                                                        BtnKeep,
                                                        KeepAll,
                                                        SellAll,
                                                        DropsSold,
                                                        SellFor,
                                                        SaleValue,
                                                        ConfirmOpen,
                                                        InvEmpty,
                                                        InvNoMatch,
                                                        ConnectFailed,
                                                        Saving,
                                                        LeaderEmpty,
                                                        ContractResults,
                                                        FairVerify,
                                                        FairVerifiable,
                                                        FairNotRevealed,
                                                        FairNotVerifiable,
                                                        FairChecked,
                                                        FairMismatch,
                                                        FairSame,
                                                        FairDiffers,
                                                        FairBadCommitment,
                                                        FairCheckFailed,
                                                        FairSeeds,
                                                        FairSetSeed,
                                                        FairRotate,
                                                        FairSeedInvalid,
                                                        FairChanging,
                                                        FairChangeFailed,
                                                        FairRevealed,
                                                        FairDropSeeded,
                                                        FairDropLocal,
                                                        FairCommitment,
                                                        FairWaiting,
                                                        NoLocalSave,
                                                        OpenNotSaved,
                                                        SaveRefused,
                                                        ServerNewer,
                                                        RecordRefused,
                                                        KeyDamaged,
                                                        HistoryQueueDamaged,
                                                        FileKeptAs,
                                                        SaveConflict,
                                                        ConflictThisDevice,
                                                        ConflictServer,
                                                        KeepThisDevice,
                                                        KeepServer,
                                                        ConflictKept,
                                                        StatsCases,
                                                        StatsShop,
                                                        StatsContracts,
                                                        StatsSales,
                                                        StatsPaid,
                                                        SellsFor,
                                                        ContractRule,
                                                        ContractHintOnly,
                                                        ContractHintShowAll,
                                                        ContractHintNone,
                                                        ItemValue,
                                                        NoCoinsNeed,
                                                        NameCut,
                                                        VideoReady,
                                                        VideoClosedEarly,
                                                        ReconnectOffline,
                                                        NameSaved,
                                                        NameCleared,
                                                        PurchaseDone,
                                                        GrantCoins,
                                                        GrantNoAds,
                                                        GrantPass,
                                                        KeptOne,
                                                        KeptAll,
                                                        TenKept,
                                                        TenSold,
                                                        QuantityRange,
                                                        QuantityNotNumber,
                                                        BundleHolds};

}  // namespace msg

// The runtime messages as loaded from data/texts/messages.json.
struct MessageCatalogue {
    // key -> language name -> text
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> texts;

    // Null when the catalogue has no text of key in language.
    const std::string* find(std::string_view key, std::string_view language) const;
};

// Every key of msg::kAll, each with all nine languages (English and Russian only for the
// timer texts), every text a non-empty string; anything else is an error.
Result<MessageCatalogue> parseMessages(const nlohmann::json& j);

// The stored name of the language the platform numbers `systemValue`; English for others.
std::string_view languageOfSystem(int systemValue);

// The platform's number for a stored language name; 0 for a name that is not one of the nine.
int systemValueOf(std::string_view name);

// The stored choice when there is one, else the system language.
std::string currentLanguage(const PreferenceStore& prefs, const Device& device);

// The message's text in the current language. An unknown key comes back as itself.
std::string message(const MessageCatalogue& catalogue, std::string_view key,
                    const PreferenceStore& prefs, const Device& device);

// The countdown text: free_timer, then minutes and seconds as two digits each ("01:01").
std::string freeTimerText(const MessageCatalogue& catalogue, const PreferenceStore& prefs,
                          const Device& device, int minutes, int seconds);

}  // namespace caseroll
