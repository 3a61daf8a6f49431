/*
 * Turns signalled game actions into JSON entries and sends them to the server in batches. record()
 * appends an entry and saves the queue; update() polls the request in flight or, once the pause,
 * session and record save allow, lets post() choose the next batch. answered() then removes that
 * batch or sets a pause. post() and answered() share inFlightAt_, a list of queue positions, so
 * nothing may leave the queue while those positions are still needed.
 */
#include "online/history_recorder.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "net/endpoints.hpp"
#include "online/db_manager.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

constexpr float kLongestPause = 30;
// keep() writes this number and load() drops a queue that carries a different one, so changing it
// discards the entries already on disk.
constexpr int kQueueFormat = 1;

}  // namespace

void HistoryRecorder::awake() {
    history(game()).recorded.connect(
        lifetime(), [this](const HistoryAction& a, const std::string& id) { record(a, id); });
    game().slots.historyRecorder.set(this);
    load();
}

// Appends the entries kept on disk to the queue. A missing or empty file leaves the queue as it
// is, and single elements without an entry object are skipped. An entry with no account gets an
// empty one, which post() accepts for whichever account is signed in.
void HistoryRecorder::load() {
    Game& g = game();
    DurableFile* file = g.historyQueue();
    if (!file) return;
    auto text = file->read();
    if (!text || !*text) return;
    // With exceptions turned off, broken JSON gives a discarded value, which fails the is_object()
    // test below.
    const json j = json::parse(**text, nullptr, false);
    if (!j.is_object() || j.value("format", 0) != kQueueFormat || !j.contains("entries") ||
        !j["entries"].is_array()) {
        g.log().write("history: the kept queue in " + file->where() + " is not readable; left out");
        return;
    }
    for (const auto& e : j["entries"])
        if (e.is_object() && e.contains("entry") && e["entry"].is_object())
            queue_.push_back({e["entry"].dump(-1, ' ', false, json::error_handler_t::replace),
                              e.value("account", std::string())});
}

// Rewrites the whole file from the queue, or removes it when the queue is empty. A failed write is
// only logged: the entries stay in memory and can still be posted.
void HistoryRecorder::keep() {
    DurableFile* file = game().historyQueue();
    if (!file) return;
    Status written = Ok{};
    if (queue_.empty()) {
        written = file->remove();
    } else {
        // Each entry is kept as the text it is posted as; only the account needs writing out.
        std::string text = "{\"format\":" + std::to_string(kQueueFormat) + ",\"entries\":[";
        for (const Queued& q : queue_) {
            if (text.back() != '[') text += ',';
            text += "{\"account\":" +
                    json(q.account).dump(-1, ' ', false, json::error_handler_t::replace) +
                    ",\"entry\":" + q.json + "}";
        }
        written = file->write(text + "]}");
    }
    if (!written) game().log().write("history: the queue could not be kept: " + written.error());
}

void HistoryRecorder::record(const HistoryAction& a, const std::string& given) {
    const long long at = game().clock().now().epochMilliseconds() / 1000;
    const std::string id = given.empty() ? history(game()).newId() : given;
    // An opening offered again after a quit stops again; the queue holds it once, and the
    // server stores an id it has once.
    const std::string idKey = "\"id\":" + json(id).dump();
    // Compact dumps put no space after the colon and escape quotes inside values, so searching for
    // "id":"A1" finds the field itself, not similar text inside a name.
    for (const Queued& q : queue_)
        if (q.json.find(idKey) != std::string::npos) return;
    json entry{{"id", id},
               {"kind", a.kind},
               {"at", std::max(0LL, at)},
               {"case", a.caseNumber},
               {"sprite", a.sprite.substr(0, 128)},
               {"name", a.name.substr(0, 128)},
               {"rarity", a.rarity.substr(0, 128)},
               {"stattrack", a.stattrack},
               {"paid", std::max(0LL, a.paid)},
               {"value", std::max(0LL, a.value)}};
    if (a.fair) {
        json fair{{"nonce", a.fair->nonce},
                  {"client_seed", a.fair->clientSeed.substr(0, 64)},
                  {"seed_hash", a.fair->seedHash.substr(0, 64)}};
        if (!a.fair->column.empty()) fair["column"] = a.fair->column.substr(0, 16);
        entry["fair"] = std::move(fair);
    }
    // substr() counts bytes and can cut a UTF-8 character in half; the replace handler substitutes
    // the broken bytes where the default one would throw.
    queue_.push_back({entry.dump(-1, ' ', false, json::error_handler_t::replace),
                      game().gameServices().playerId()});
    // Dropping the front shifts each later entry down by one, which would make the positions in
    // inFlightAt_ point at the wrong entries.
    if (queue_.size() > kMostKept && inFlightAt_.empty()) {
        game().log().write("history: the kept queue is full; its oldest action is left out");
        queue_.pop_front();
    }
    keep();
}

void HistoryRecorder::update() {
    Game& g = game();
    if (inFlight_) {
        if (inFlight_->done) answered();
        return;
    }
    // The pause runs down only while no request is in flight, because the branch above returns
    // first.
    pause_ = std::max(0.0f, pause_ - g.time().delta());
    if (queue_.empty() || pause_ > 0 || g.gameServices().sessionToken().empty()) return;
    // The record's save goes first: history waits while a save post is under way.
    const DBManager* db = g.slots.dBManager.get();
    if (!db || !db->accountLoaded() || db->saving()) return;
    post();
}

void HistoryRecorder::post() {
    Game& g = game();
    // Actions another account recorded on this device wait for that account.
    const std::string account = g.gameServices().playerId();
    inFlightAt_.clear();
    // Positions are collected in ascending order, which answered() relies on when it erases them.
    for (std::size_t i = 0; i < queue_.size() && inFlightAt_.size() < kBatch; ++i)
        if (queue_[i].account.empty() || queue_[i].account == account) inFlightAt_.push_back(i);
    if (inFlightAt_.empty()) return;
    std::string body = "{\"entries\":[";
    for (std::size_t i : inFlightAt_) {
        if (body.back() != '[') body += ',';
        body += queue_[i].json;
    }
    body += "]}";
    inFlight_ = g.http().postBody(endpoint::url(g.data().settings.backend, endpoint::History), body,
                                  {{"Authorization", "Bearer " + g.gameServices().sessionToken()},
                                   {"Content-Type", "application/json"}});
}

void HistoryRecorder::answered() {
    Game& g = game();
    // Copied because the reset below may free the request, while its status, body and error are
    // still read.
    const HttpRequest r = *inFlight_;
    inFlight_.reset();
    bool stored = false;
    if (r.ok()) {
        const json answer = json::parse(r.body, nullptr, false);
        stored = answer.is_object() && answer.value("ok", false);
    }
    if (stored || r.status == 400) {
        // A batch the server refuses as malformed would be refused forever.
        if (!stored) g.log().write("history: the server refused a batch: " + r.body);
        // Erasing from the highest position down keeps the remaining ones valid: for 0, 2 and 3,
        // removing 3 first leaves 0 and 2 where they were.
        for (auto at = inFlightAt_.rbegin(); at != inFlightAt_.rend(); ++at)
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(*at));
        inFlightAt_.clear();
        keep();
        nextPause_ = 1;
        return;
    }
    // A successful status whose body lacks "ok": true also ends here, so the entries stay queued
    // for another try.
    g.log().write("history: Ошибка" + r.error);
    pause_ = nextPause_;
    // Repeated failures wait 1, 2, 4, 8, 16 and then 30 seconds; a batch that leaves the queue
    // sets the next pause back to 1.
    nextPause_ = std::min(kLongestPause, nextPause_ * 2);
}

}  // namespace caseroll
