#include "online/db_manager.hpp"

#include <algorithm>
#include <cstdlib>

#include "cases/case_script.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "menu/main_menu.hpp"
#include "monetization/purchase_manager.hpp"
#include "net/endpoints.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "progression/rank_manager.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// The pauses of the automatic retry of a failed save.
constexpr float kFirstRetryPause = 1;
constexpr float kLongestRetryPause = 30;

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        if (comma) out.emplace_back(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return out;
}

std::string header(const HttpRequest& r, std::string_view name) {
    for (const auto& [k, v] : r.headers)
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    return {};
}

// The revision the server names for the record it sent, 0 when it names none. A revision
// without its record is not a whole answer: taken for a new player, it would be saved over.
Result<long long> serverRevision(const HttpRequest& r) {
    const std::string named = header(r, "X-Record-Revision");
    if (named.empty()) return 0LL;
    auto revision = parseRevision(named);
    if (revision && revision.value() > 0 && r.body.empty())
        return Error{"revision " + named + " came without its record"};
    return revision;
}

}  // namespace

void DBManager::declare(Binder& b) {
    b.ref("errorpan", errorpan);
    b.ref("progressbar", progressbar);
    b.optionalRef("errorreason", errorreason);
}

void DBManager::awake() {
    game().slots.dBManager.set(this);
}

std::string DBManager::url(std::string_view path) const {
    return endpoint::url(game().data().settings.backend, path);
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
    auto req = g.http().post(url(endpoint::Register), form, authHeaders(), RequestLimits::record());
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
        url(endpoint::Fetch),
        {{"Id", prefs.getString(keys::googleid)}, {"SaveFile", prefs.getString(keys::SaveDataKey)}},
        authHeaders(), RequestLimits::record());
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        tellFailure(req->error);
        // Without the account's record no save may go out; Reconnect fetches again.
        errorpan.show();
        progressbar.hide();
        co_return;
    }
    g.log().write("Login1 Сервер ответил: " + req->body);
    const std::string account = prefs.getString(keys::googleid);
    // Nothing is applied or posted over a record that is not whole: the fetch stays undone,
    // and Reconnect asks again.
    const Result<long long> revision = serverRevision(*req);
    const Status whole = !revision           ? Status(Error{revision.error()})
                         : req->body.empty() ? Status(Ok{})
                                             : checkRecord(req->body);
    if (!whole) {
        g.log().write("the server's record is refused: " + whole.error());
        tellFailure(text(g, msg::RecordRefused), whole.error());
        errorpan.show();
        progressbar.hide();
        co_return;
    }
    const long long serverRevision = revision.value();
    const std::optional<OutboxEntry> kept = keptOutbox(account, serverRevision);
    // A record this device saved but the server never acknowledged is newer than its copy.
    const bool restore = kept && kept->record && kept->revision > serverRevision;
    if (restore)
        g.log().write("outbox: revision " + std::to_string(kept->revision) +
                      " loaded over the server's " + std::to_string(serverRevision));
    prefs.setString(keys::SaveDataKey, restore ? *kept->record : req->body);
    SaveLoad* saver = g.slots.saveload.get();
    if (!saver || !saver->Loading()) {
        errorpan.show();
        progressbar.hide();
        co_return;
    }
    revision_ = std::max(serverRevision, kept ? kept->revision : 0);
    accountLoaded_ = true;
    if (restore) {
        unacked_ = *kept->record;
        unackedRevision_ = kept->revision;
        // The restored record already holds these grants: the store's redelivery of the
        // same orders grants nothing, and the repost consumes them.
        if (PurchaseManager* pm = g.slots.Instance.get()) pm->adoptGranted(kept->orders);
        if (!postInFlight_) startPost();
    }
    if (kept && kept->opening) restoreOpening(*kept->opening);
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
    unacked_ = game().prefs().getString(keys::SaveDataKey);
    unackedRevision_ = ++revision_;
    writeOutbox();
    if (postInFlight_) {
        postWaiting_ = true;
        return;
    }
    startPost();
}

void DBManager::startPost() {
    // In flight from now, not from the routine's first step: a second save in this frame
    // waits for this post instead of starting its own.
    postInFlight_ = true;
    startRoutine("SetCoin");
}

Routine DBManager::SetCoin() {
    Game& g = game();
    for (;;) {
        postWaiting_ = false;
        if (unacked_.empty()) break;
        // Nothing reaches the server before the outbox holds it: a payment the server took
        // always has its opening on disk.
        if (const DurableFile* file = g.outbox()) {
            if (file->writing()) co_await waitUntil([file] { return !file->writing(); });
            if (!file->durable()) {
                const std::string why = file->failure();
                g.log().write("save held back: the outbox is not written: " + why);
                tellFailure(text(g, msg::NoLocalSave), why);
                errorpan.show();
                progressbar.hide();
                if (!saveFailed_) {
                    saveFailed_ = true;
                    startRoutine("RetrySave");
                }
                break;
            }
        }
        const PreferenceStore& prefs = g.prefs();
        const long long sent = unackedRevision_;
        auto headers = authHeaders();
        headers.emplace_back("X-Record-Revision", std::to_string(sent));
        FormFields form{{"Id", prefs.getString(keys::googleid)},
                        {"SaveFile", unacked_},
                        {"LastSeen", prefs.getString(keys::LastSeen)},
                        {"Coins", std::to_string(prefs.getInt(keys::Coins))},
                        {"Donate", std::to_string(prefs.getInt(keys::donate))},
                        {"DonateTime", "5"}};
        // The store orders this record grants: the server consumes them with it.
        const std::vector<std::string> orders = grantedOrders();
        if (!orders.empty()) {
            std::string list;
            for (const auto& id : orders) list += (list.empty() ? "" : ",") + id;
            form.emplace_back("Orders", std::move(list));
        }
        auto req = g.http().post(url(endpoint::Save), form, headers, RequestLimits::record());
        co_await waitDone(req);
        // A post whose answer was lost reached the server: sent again, the same revision is
        // refused as not newer, and the server names it as the one it holds.
        const bool heldAlready =
            req->status == 409 && header(*req, "X-Record-Revision") == std::to_string(sent);
        // Orders the server will never consume for this account (consumed by a post whose
        // answer was lost, or not its own) are named no more, and the record goes again.
        if (req->status == 422) {
            std::vector<std::string> refused;
            for (const auto& id : splitList(header(*req, "X-Refused-Orders")))
                if (std::find(orders.begin(), orders.end(), id) != orders.end())
                    refused.push_back(id);
            if (!refused.empty()) {
                g.log().write("SAVE Сервер ответил: " + req->body);
                if (PurchaseManager* pm = g.slots.Instance.get()) pm->ordersSaved(refused);
                postWaiting_ = true;
                continue;
            }
        }
        if (!req->ok() && !heldAlready) {
            g.log().write("Ошибка" + req->error);
            // An answer is not a lost connection: say what the server said.
            const std::string_view what = req->status == 409   ? msg::ServerNewer
                                          : req->status == 400 ? msg::SaveRefused
                                                               : msg::ConnectFailed;
            tellFailure(text(g, what), req->error);
            errorpan.show();
            progressbar.hide();
            // A newer revision on the server is not fixed by sending this one again.
            if (req->status != 409 && !saveFailed_) {
                saveFailed_ = true;
                startRoutine("RetrySave");
            }
            break;
        }
        g.log().write("SAVE Сервер ответил: " + req->body);
        // A revision the server held already was stored, orders and all, by the post whose
        // answer was lost.
        if ((req->status == 200 || heldAlready) && !orders.empty())
            if (PurchaseManager* pm = g.slots.Instance.get()) pm->ordersSaved(orders);
        if (sent == unackedRevision_) {
            // The server holds the newest record: the outbox needs it no more.
            unacked_.clear();
            writeOutbox();
        }
        if (saveFailed_) {
            saveFailed_ = false;
            errorpan.hide();
        }
        // Saves made while this post flew: send the newest record once.
        if (!postWaiting_) break;
    }
    postInFlight_ = false;
    postWaiting_ = false;
}

Routine DBManager::RetrySave() {
    float pause = kFirstRetryPause;
    while (saveFailed_) {
        co_await waitSeconds(game().time(), pause);
        if (!saveFailed_ || unacked_.empty()) break;
        // A record the outbox could not hold is written again before it may go out.
        if (const DurableFile* file = game().outbox(); file && !file->writing() && !file->durable())
            writeOutbox();
        if (!postInFlight_) startPost();
        co_await waitUntil([this] { return !saving(); });
        pause = std::min(pause * 2, kLongestRetryPause);
    }
}

void DBManager::sendNowForQuit() {
    if (!accountLoaded_ || postInFlight_ || unacked_.empty()) return;
    // The disk gets one more try too: the record goes out only once the outbox holds it.
    if (const DurableFile* file = game().outbox(); file && !file->writing() && !file->durable())
        writeOutbox();
    startPost();
}

void DBManager::keepOpening(const PendingOpening& opening) {
    opening_ = opening;
    writeOutbox();
}

void DBManager::endOpening() {
    if (!opening_) return;
    opening_.reset();
    writeOutbox();
}

DBManager::OutboxBatch::OutboxBatch(DBManager* db) : db_(db) {
    if (db_) ++db_->outboxHolds_;
}

DBManager::OutboxBatch::~OutboxBatch() {
    if (!db_ || --db_->outboxHolds_ > 0 || !db_->outboxDirty_) return;
    db_->writeOutbox();
}

std::vector<std::string> DBManager::grantedOrders() const {
    if (const PurchaseManager* pm = game().slots.Instance.get()) return pm->ordersToSave();
    return {};
}

void DBManager::writeOutbox() {
    Game& g = game();
    DurableFile* file = g.outbox();
    if (!file) return;
    if (outboxHolds_ > 0) {
        outboxDirty_ = true;
        return;
    }
    outboxDirty_ = false;
    OutboxEntry e;
    e.account = g.prefs().getString(keys::googleid);
    if (e.account.empty()) return;
    e.revision = unacked_.empty() ? revision_ : unackedRevision_;
    if (!unacked_.empty()) e.record = unacked_;
    if (!unacked_.empty()) e.orders = grantedOrders();
    e.opening = opening_;
    const Status st = e.empty() ? file->remove() : file->write(encodeOutbox(e));
    if (!st) g.log().write("outbox not written: " + st.error());
}

std::optional<OutboxEntry> DBManager::keptOutbox(const std::string& account,
                                                 long long serverRevision) {
    Game& g = game();
    DurableFile* file = g.outbox();
    if (!file) return std::nullopt;
    auto text = file->read();
    if (!text) {
        g.log().write("outbox ignored: " + text.error());
        return std::nullopt;
    }
    if (!text.value()) return std::nullopt;
    auto entry = decodeOutbox(**text);
    if (!entry) {
        g.log().write("outbox ignored: " + file->where() + " is " + entry.error());
        notices(g).tell(caseroll::text(g, msg::RecordRefused) + entry.error());
        return std::nullopt;
    }
    if (entry->account != account) {
        g.log().write("outbox ignored: it belongs to another account");
        return std::nullopt;
    }
    if (entry->revision < serverRevision) {
        g.log().write("outbox ignored: its revision " + std::to_string(entry->revision) +
                      " is older than the server's " + std::to_string(serverRevision));
        return std::nullopt;
    }
    return std::move(*entry);
}

void DBManager::restoreOpening(const PendingOpening& opening) {
    CaseScript* cs = game().slots.cs.get();
    // A roll under way in this run is newer than any the outbox kept.
    if (!cs || cs->opencase) return;
    game().log().write("outbox: the opening of case " + std::to_string(opening.caseNumber) +
                       " offered again");
    opening_ = opening;
    cs->resumeOpening(opening);
}

void DBManager::Reconnect() {
    Game& g = game();
    if (!g.device().hasNetwork()) {
        tellFailure(text(g, msg::NoGameServices));
        progressbar.hide();
        notices(g).tell(text(g, "no_game_services"), Cue::Error);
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
        playerState(g).save();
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

void DBManager::tellFailure(const std::string& why) {
    tellFailure(text(game(), msg::ConnectFailed), why);
}

void DBManager::tellFailure(const std::string& what, const std::string& why) {
    Game& g = game();
    // The transport's causes are English; the common ones have rows of the caption table.
    errorreason.setText(what + caption(g, why) + " (" + g.clock().now().toText() + ")");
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
    if (name == "RetrySave") return RetrySave();
    return std::nullopt;
}

}  // namespace caseroll
