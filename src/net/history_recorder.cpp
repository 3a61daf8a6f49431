/*
 * Takes each recorded action from the history signal to the server through two lists. An action
 * starts in carried_ while the outbox carries history, or else directly in queue_; settle() moves
 * it from the first to the second as the file writes end. update() drives everything once a frame:
 * it settles, handles a finished answer, or posts the next batch. At most one batch is in flight,
 * and its positions in queue_ are held in inFlightAt_, so nothing may be removed from the queue's
 * front or middle until the answer is handled.
 */
#include "net/history_recorder.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "net/endpoints.hpp"
#include "net/record_sync.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

constexpr float kLongestPause = 30;
// A queue file with another format number, or with none, is treated as damaged by load().
constexpr int kQueueFormat = 1;

}  // namespace

// The queue is loaded before the outbox is looked at, because holds() must see the queued ids to
// tell which of the outbox's actions are lacking.
void HistoryRecorder::awake() {
    history(game()).recorded.connect(
        lifetime(), [this](const HistoryAction& a, const std::string& id) { record(a, id); });
    game().slot<HistoryRecorder>().set(this);
    load();
    restoreFromOutbox();
}

void HistoryRecorder::restoreFromOutbox() {
    Game& g = game();
    DurableFile* file = g.outbox();
    if (!file) return;
    auto text = file->read();
    if (!text || !*text) return;
    // A damaged outbox is the save manager's to set aside and tell of.
    auto kept = decodeOutbox(**text);
    if (!kept) return;
    std::size_t restored = 0;
    for (const KeptAction& a : kept->history) {
        const json entry = json::parse(a.entry, nullptr, false);
        if (!entry.is_object() || !entry.value("id", json()).is_string()) continue;
        // The id is dumped again so that it is quoted and escaped just as in the kept entry text.
        if (holds("\"id\":" + entry["id"].dump())) continue;
        const Queued q{a.entry, a.account};
        queue_.push_back(q);
        // The outbox goes on carrying it until the queue holds it on disk.
        carried_.push_back({q, Carried::Stage::Queued});
        ++restored;
    }
    if (restored == 0) return;
    g.log().write("history: " + std::to_string(restored) +
                  " actions the queue lacked are taken from the outbox");
    // Starts the queue write that lets settle() drop the restored actions from carried_.
    keep();
}

// Searches the serialized text, not parsed fields, so `idKey` must look like "id":"x" with no
// space after the colon, as the compact dumps write it. A name that contains such text cannot
// match, since its quotes are escaped there. Both lists are searched, because an action may be in
// carried_ alone.
bool HistoryRecorder::holds(const std::string& idKey) const {
    for (const Queued& q : queue_)
        if (q.json.find(idKey) != std::string::npos) return true;
    for (const Carried& c : carried_)
        if (c.action.json.find(idKey) != std::string::npos) return true;
    return false;
}

// Carried actions at stage Queued were already put in queue_, so counting them again would be
// wrong. With 3 in queue_ and carried_ holding one Queued and two Unwritten, the result is 5.
std::size_t HistoryRecorder::queued() const {
    std::size_t n = queue_.size();
    for (const Carried& c : carried_)
        if (c.stage != Carried::Stage::Queued) ++n;
    return n;
}

// Call this only when the result really goes into an outbox write: it moves Unwritten actions to
// Writing, and settle() takes the end of the outbox's writing as the end of theirs. Actions at the
// later stages are handed out again, since each write replaces what the outbox carries.
std::vector<KeptAction> HistoryRecorder::carriedByOutbox() {
    std::vector<KeptAction> out;
    out.reserve(carried_.size());
    for (Carried& c : carried_) {
        out.push_back({c.action.account, c.action.json});
        if (c.stage == Carried::Stage::Unwritten) c.stage = Carried::Stage::Writing;
    }
    return out;
}

// Stages run from Unwritten through Writing to Queued, and then the action is erased from
// carried_. Erasing needs the queue file to be idle and durable; without a queue file there is
// nothing to wait for.
void HistoryRecorder::settle() {
    if (carried_.empty()) return;
    Game& g = game();
    const DurableFile* queueFile = g.historyQueue();
    const DurableFile* outbox = g.outbox();
    // Checked before this step's own queue write: an action leaves the outbox only once a
    // finished write of the queue holds it.
    if (!queueFile || (!queueFile->writing() && queueFile->durable()))
        std::erase_if(carried_, [](const Carried& c) { return c.stage == Carried::Stage::Queued; });
    RecordSync& sync = recordSync(g);
    const bool carrying = sync.carriesHistory();
    bool unwritten = false;
    for (const Carried& c : carried_) unwritten |= c.stage == Carried::Stage::Unwritten;
    // An action recorded after the last write of its change goes out in one of its own.
    if (unwritten && carrying) sync.carryHistory();
    bool moved = false;
    for (Carried& c : carried_) {
        // Without an outbox file no write can be pending, so a Writing action counts as written at
        // once.
        const bool written = c.stage == Carried::Stage::Writing && (!outbox || !outbox->writing());
        // An Unwritten action also moves on when the outbox no longer carries history, as no write
        // would come to release it.
        if (!written && !(c.stage == Carried::Stage::Unwritten && !carrying)) continue;
        queue_.push_back(c.action);
        c.stage = Carried::Stage::Queued;
        moved = true;
    }
    if (!moved) return;
    // Removing the front would shift every position in inFlightAt_, and answered() would then
    // erase the wrong actions.
    if (queue_.size() > kMostKept && inFlightAt_.empty()) {
        g.log().write("history: the kept queue is full; its oldest action is left out");
        queue_.pop_front();
    }
    keep();
    if (!queueFile) carried_.clear();
}

// Reads what it can and treats the rest as damage. With two readable entries and one unreadable,
// the two are queued, the file is set aside, and keep() writes a new file with the two.
void HistoryRecorder::load() {
    Game& g = game();
    DurableFile* file = g.historyQueue();
    if (!file) return;
    auto text = file->read();
    if (!text || !*text) return;
    const json j = json::parse(**text, nullptr, false);
    std::string damage;
    if (!j.is_object() || j.value("format", 0) != kQueueFormat || !j.contains("entries") ||
        !j["entries"].is_array()) {
        damage = "not a readable history queue";
    } else {
        std::size_t unreadable = 0;
        for (const auto& e : j["entries"])
            if (e.is_object() && e.contains("entry") && e["entry"].is_object() &&
                e.value("account", json()).is_string())
                queue_.push_back({e["entry"].dump(-1, ' ', false, json::error_handler_t::replace),
                                  e["account"].get<std::string>()});
            else if (e.is_object() && e.contains("entry") && e["entry"].is_object() &&
                     !e.contains("account"))
                queue_.push_back(
                    {e["entry"].dump(-1, ' ', false, json::error_handler_t::replace), {}});
            else
                ++unreadable;
        if (unreadable > 0) damage = std::to_string(unreadable) + " of its actions do not read";
    }
    if (damage.empty()) return;
    // The damaged file is kept as it is for a look by hand; the readable actions go on.
    const Result<std::string> kept = file->setAside();
    if (!kept) {
        g.log().write("history: the kept queue in " + file->where() + " is damaged (" + damage +
                      ") and could not be set aside: " + kept.error());
        damageNotice_ = caseroll::text(g, msg::HistoryQueueDamaged) + damage;
        // Returning before keep() avoids writing the readable part over a damaged file that has no
        // copy.
        return;
    }
    g.log().write("history: the kept queue in " + file->where() + " is damaged (" + damage +
                  "); set aside as " + kept.value());
    damageNotice_ = caseroll::text(g, msg::HistoryQueueDamaged) + damage +
                    filledIn(caseroll::text(g, msg::FileKeptAs), {{"{file}", kept.value()}});
    if (!queue_.empty()) keep();
}

// Writes the whole queue anew each time, and removes the file when the queue is empty. A failure
// is only logged; the queue in memory stays as it is.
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
            // The text ends in '[' only before the first entry, so this puts commas between
            // entries and none in front.
            if (text.back() != '[') text += ',';
            text += "{\"account\":" +
                    json(q.account).dump(-1, ' ', false, json::error_handler_t::replace) +
                    ",\"entry\":" + q.json + "}";
        }
        written = file->write(text + "]}");
    }
    if (!written) game().log().write("history: the queue could not be kept: " + written.error());
}

// Serializes the action once, at recording time, with the account of that moment; later steps pass
// this text on unchanged. Negative amounts become 0, and texts are cut by bytes.
void HistoryRecorder::record(const HistoryAction& a, const std::string& given) {
    const long long at = game().clock().now().epochMilliseconds() / 1000;
    const std::string id = given.empty() ? history(game()).newId() : given;
    // An opening offered again after a quit stops again; the queue holds it once, and the
    // server stores an id it has once.
    if (holds("\"id\":" + json(id).dump())) return;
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
    // A cut at 128 bytes can split a UTF-8 character. The replace handler writes a replacement
    // character for the broken part, where the default one would throw.
    Queued q{entry.dump(-1, ' ', false, json::error_handler_t::replace),
             game().gameServices().playerId()};
    // Where the outbox carries it, the action waits for the write of the change it records.
    if (recordSync(game()).carriesHistory()) {
        carried_.push_back({std::move(q), Carried::Stage::Unwritten});
        return;
    }
    queue_.push_back(std::move(q));
    if (queue_.size() > kMostKept && inFlightAt_.empty()) {
        game().log().write("history: the kept queue is full; its oldest action is left out");
        queue_.pop_front();
    }
    keep();
}

void HistoryRecorder::update() {
    Game& g = game();
    // Told from the first frame, once the shell listens.
    if (!damageNotice_.empty()) notices(g).tell(std::exchange(damageNotice_, {}), Cue::Error);
    settle();
    if (inFlight_) {
        if (inFlight_->done) answered();
        return;
    }
    // The pause runs down only while no request is in flight, so it is counted from the failed
    // answer.
    pause_ = std::max(0.0f, pause_ - g.time().delta());
    if (queue_.empty() || pause_ > 0 || g.gameServices().sessionToken().empty()) return;
    // The record's save goes first: history waits while a save post is under way.
    const RecordSync& sync = recordSync(g);
    if (!sync.accountLoaded() || sync.saving()) return;
    post();
}

// Picks up to kBatch actions by position, and these need not be adjacent. With accounts A, B, A
// queued and A signed in, positions 0 and 2 are posted and B's action stays. If none fits,
// inFlight_ stays null and a later frame looks again.
void HistoryRecorder::post() {
    Game& g = game();
    // Actions another account recorded on this device wait for that account.
    const std::string account = g.gameServices().playerId();
    inFlightAt_.clear();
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
    const HttpRequest r = *inFlight_;
    inFlight_.reset();
    bool stored = false;
    if (r.ok()) {
        const json answer = json::parse(r.body, nullptr, false);
        // A successful request is not enough: the body must be an object whose "ok" is true, or
        // the batch stays queued and is tried again.
        stored = answer.is_object() && answer.value("ok", false);
    }
    if (stored || r.status == 400) {
        // A batch the server refuses as malformed would be refused forever.
        if (!stored) g.log().write("history: the server refused a batch: " + r.body);
        // Positions were collected in ascending order, so erasing from the last one back keeps the
        // earlier ones valid. For 0 and 2, erasing 0 first would move the other action to 1.
        for (auto at = inFlightAt_.rbegin(); at != inFlightAt_.rend(); ++at)
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(*at));
        inFlightAt_.clear();
        keep();
        nextPause_ = 1;
        return;
    }
    g.log().write("history: Ошибка" + r.error);
    // Repeated failures wait 1, 2, 4, 8, 16 and then 30 seconds; a stored or refused batch sets
    // the next wait back to 1.
    pause_ = nextPause_;
    nextPause_ = std::min(kLongestPause, nextPause_ * 2);
}

}  // namespace caseroll
