#include "online/db_manager.hpp"

#include <cstdlib>

#include "core/game_data.hpp"
#include "core/pref_keys.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "localization/text.hpp"
#include "menu/buttons_audio.hpp"
#include "menu/main_menu.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "progression/rank_manager.hpp"

namespace caseroll {

namespace {

const char* kRegister = "/vault/db/regcase3.php";
const char* kFetch = "/vault/db/lognew3.php";
const char* kSave = "/vault/db/getdata5.php";

std::string header(const HttpRequest& r, std::string_view name) {
    for (const auto& [k, v] : r.headers)
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    return {};
}

}  // namespace

void DBManager::declare(Binder& b) {
    b.ref("errorpan", errorpan);
    b.ref("progressbar", progressbar);
}

void DBManager::awake() {
    game().slots.dBManager.set(this);
}

std::string DBManager::url(const char* path) const {
    return game().data().settings.backend + path;
}

std::vector<std::pair<std::string, std::string>> DBManager::authHeaders() const {
    // The server keeps a record only for the account whose session comes with the request.
    return {{"Authorization", "Bearer " + game().gameServices().sessionToken()}};
}

void DBManager::Aut() {
    if (game().prefs().getString(keys::googleid).empty()) return;
    accountLoaded_ = false;
    startRoutine("RegisterUser");
    startRoutine("GetUser");
}

Routine DBManager::RegisterUser() {
    Game& g = game();
    FormFields form;
    const std::string id = g.prefs().getString(keys::googleid);
    if (!id.empty()) form = {{"Id", id}, {"SaveFile", g.prefs().getString(keys::SaveDataKey)}};
    auto req = g.http().post(url(kRegister), form, authHeaders());
    co_await waitDone(req);
    if (!req->ok())
        g.log().write("Ошибка" + req->error);
    else
        g.log().write("Rigester Сервер ответил: " + req->body);
}

Routine DBManager::GetUser() {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    auto req = g.http().post(
        url(kFetch),
        {{"Id", prefs.getString(keys::googleid)}, {"SaveFile", prefs.getString(keys::SaveDataKey)}},
        authHeaders());
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        // Without the account's record no save may go out; Reconnect fetches again.
        errorpan.show();
        progressbar.hide();
        co_return;
    }
    g.log().write("Login1 Сервер ответил: " + req->body);
    prefs.setString(keys::SaveDataKey, req->body);
    SaveLoad* saver = g.slots.saveload.get();
    if (!saver || !saver->Loading()) {
        errorpan.show();
        progressbar.hide();
        co_return;
    }
    revision_ = std::atoll(header(*req, "X-Record-Revision").c_str());
    accountLoaded_ = true;
    const bool offer = saver->vkl == 1;
    for (const auto& e : {saver->bundle, saver->bundlebut, saver->blockimage}) e.setShown(offer);
    if (RankManager* ranks = g.slots.rankManager.get()) ranks->autpan.hide();
    if (MainMenu* menu = g.slots.mainMenu.get()) {
        menu->TimerGo();
        menu->AdsInit();
    }
    errorpan.hide();
    progressbar.hide();
}

void DBManager::BUTTONFOR() {
    if (!accountLoaded_) {
        game().log().write("save kept locally: the account's record is not loaded yet");
        return;
    }
    if (postInFlight_) {
        postWaiting_ = true;
        return;
    }
    startRoutine("SetCoin");
}

Routine DBManager::SetCoin() {
    Game& g = game();
    postInFlight_ = true;
    for (;;) {
        postWaiting_ = false;
        const PreferenceStore& prefs = g.prefs();
        auto headers = authHeaders();
        headers.emplace_back("X-Record-Revision", std::to_string(++revision_));
        auto req = g.http().post(url(kSave),
                                 {{"Id", prefs.getString(keys::googleid)},
                                  {"SaveFile", prefs.getString(keys::SaveDataKey)},
                                  {"LastSeen", prefs.getString(keys::LastSeen)},
                                  {"Coins", std::to_string(prefs.getInt(keys::Coins))},
                                  {"Donate", std::to_string(prefs.getInt(keys::donate))},
                                  {"DonateTime", "5"}},
                                 headers);
        co_await waitDone(req);
        if (!req->ok()) {
            g.log().write("Ошибка" + req->error);
            errorpan.show();
            progressbar.hide();
            break;
        }
        g.log().write("SAVE Сервер ответил: " + req->body);
        // Saves made while this post flew: send the newest record once.
        if (!postWaiting_) break;
    }
    postInFlight_ = false;
    postWaiting_ = false;
}

void DBManager::Reconnect() {
    Game& g = game();
    if (!g.device().hasNetwork()) {
        progressbar.hide();
        if (ButtonsAudio* audio = g.slots.buttonsAudio.get()) audio->SoundError();
        if (MainMenu* menu = g.slots.mainMenu.get()) menu->note(text(g, "no_game_services"));
        return;
    }
    if (g.gameServices().signedIn()) {
        errorpan.hide();
        progressbar.hide();
        if (!accountLoaded_) {
            // The fetch failed: fetch again rather than post over a record never seen.
            progressbar.show();
            startRoutine("GetUser");
            return;
        }
        if (SaveLoad* saver = g.slots.saveload.get()) saver->Saving();
        return;
    }
    if (SaveWeapon* inv = g.slots.saveWeapon.get()) {
        inv->invitems.clear();
        for (const auto& card : inv->itemHolderList)
            if (Element* e = card.get()) g.scene().remove(*e);
        inv->itemHolderList.clear();
    }
    if (RankManager* ranks = g.slots.rankManager.get()) ranks->Aut();
    progressbar.show();
}

bool DBManager::invoke(std::string_view op, std::string_view) {
    if (op == "Reconnect")
        Reconnect();
    else if (op == "Aut")
        Aut();
    else
        return false;
    return true;
}

std::optional<Routine> DBManager::makeRoutine(std::string_view name) {
    if (name == "RegisterUser") return RegisterUser();
    if (name == "GetUser") return GetUser();
    if (name == "SetCoin") return SetCoin();
    return std::nullopt;
}

}  // namespace caseroll
