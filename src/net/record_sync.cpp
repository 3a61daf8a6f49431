#include "net/record_sync.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "net/endpoints.hpp"
#include "net/history_recorder.hpp"
#include "net/orders.hpp"
#include "platform/runtime/game.hpp"
#include "platform/runtime/off_frame.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/record_load.hpp"
#include "state/save_data.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// A record this long (some 2,000 items) is read on a worker: read on the frame thread it
// would take a millisecond or more.
constexpr std::size_t kLargeRecord = 256 << 10;

// The pauses of the automatic retry of a failed save.
constexpr float kFirstRetryPause = 1;
constexpr float kLongestRetryPause = 30;

// An outbox as decoded, with the record it keeps read already (none when it keeps none or
// is refused).
struct DecodedOutbox {
    Result<OutboxEntry> entry;
    std::optional<SaveData> record;
};

DecodedOutbox decodeWithRecord(const std::string& text) {
    DecodedOutbox d{decodeOutbox(text), std::nullopt};
    if (d.entry && d.entry.value().record)
        if (Result<SaveData> r = readWholeRecord(*d.entry.value().record))
            d.record = std::move(r.value());
    return d;
}

// A flag that is up for as long as it lives.
class Raised {
public:
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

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

// One side of a choice between two records: coins, items and rank as the record holds them.
std::string sideOf(Game& g, std::string_view key, const std::string& record, long long revision,
                   const std::string& when) {
    const Result<SaveData> r = fromJson(record);
    const int coins = r ? r.value().money : 0;
    const std::size_t items = r ? r.value().shopList.size() : 0;
    const int rank = r ? r.value().rank : 0;
    return filledIn(text(g, key), {{"{coins}", std::to_string(coins)},
                                   {"{items}", std::to_string(items)},
                                   {"{rank}", std::to_string(rank)},
                                   {"{revision}", std::to_string(revision)},
                                   {"{when}", when}});
}

}  // namespace

void RecordSync::host(Controller& controller) {
    host_ = &controller;
    hostAlive_ = controller.lifetime();
    Game& g = game();
    PlayerState& state = playerState(g);
    // The opening under way is the state's; the outbox is written when it changes.
    state.openingChanged.connect(hostAlive_, [this, &state] {
        if (state.opening() == opening_) return;
        if (state.opening()) {
            keepOpening(*state.opening());
        } else {
            endOpening();
        }
    });
    state.grouping.connect(hostAlive_, [this](bool begins) {
        if (begins) {
            ++outboxHolds_;
        } else if (--outboxHolds_ == 0 && outboxDirty_) {
            writeOutbox();
        }
    });
    Shell& s = shell(g);
    s.signedIn.connect(hostAlive_, [this] {
        Aut();
        progressShown.emit(false);
        errorShown.emit(false);
    });
    s.signInFailed.connect(hostAlive_, [this](bool panelInFront) {
        progressShown.emit(false);
        if (!panelInFront) errorShown.emit(true);
    });
}

void RecordSync::startRoutine(std::string_view name) {
    if (hosted()) host_->startRoutine(name);
}

std::string RecordSync::url(std::string_view path) const {
    return endpoint::url(game().data().settings.backend, path);
}

std::vector<std::pair<std::string, std::string>> RecordSync::authHeaders() const {
    // The server keeps a record only for the account whose session comes with the request.
    return {{"Authorization", "Bearer " + game().gameServices().sessionToken()}};
}

void RecordSync::Aut() {
    if (game().prefs().getString(keys::googleid).empty()) return;
    accountLoaded_ = false;
    startRoutine("RegisterUser");
    startRoutine("GetUser");
}

Routine RecordSync::RegisterUser() {
    Game& g = game();
    FormFields form;
    const std::string id = g.prefs().getString(keys::googleid);
    if (!id.empty()) form = {{"Id", id}, {"SaveFile", g.prefs().getString(keys::SaveDataKey)}};
    auto req = g.http().post(url(endpoint::Register), form, authHeaders(), RequestLimits::record());
    co_await waitDone(req);
    if (!req->ok())
        g.log().write("Ошибка" + req->error);
    else
        g.log().write("Rigester Сервер ответил: ", req->body);
}

Routine RecordSync::GetUser() {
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
        errorShown.emit(true);
        progressShown.emit(false);
        co_return;
    }
    g.log().write("Login1 Сервер ответил: ", req->body);
    // Nothing is applied or posted over a record that is not whole: the fetch stays undone,
    // and Reconnect asks again. A large record is read off the frame thread while the sign-in
    // progress stays up.
    const Result<long long> revision = serverRevision(*req);
    std::optional<SaveData> theirs;
    Status whole = revision ? Status(Ok{}) : Status(Error{revision.error()});
    if (revision && !req->body.empty()) {
        OffFrame<Result<SaveData>> reading(
            [body = std::string_view(req->body)] { return readWholeRecord(body); },
            req->body.size() < kLargeRecord);
        if (!reading.done()) {
            // Down again however the wait ends, the routine's end included.
            const Raised raised(reading_);
            co_await waitUntil([r = &reading] { return r->done(); });
        }
        Result<SaveData> read = reading.take();
        if (read)
            theirs = std::move(read.value());
        else
            whole = Error{read.error()};
    }
    const std::string account = prefs.getString(keys::googleid);
    if (!whole) {
        g.log().write("the server's record is refused: " + whole.error());
        tellFailure(text(g, msg::RecordRefused), whole.error());
        errorShown.emit(true);
        progressShown.emit(false);
        co_return;
    }
    const long long serverRevision = revision.value();
    // The outbox left by an earlier run, read as it is now; a large one is decoded off the
    // frame thread too, with the record it keeps.
    std::optional<Result<OutboxEntry>> decoded;
    std::optional<SaveData> keptRecord;
    Result<std::optional<std::string>> outboxText =
        g.outbox() ? g.outbox()->read() : Result<std::optional<std::string>>(std::nullopt);
    if (!outboxText) {
        g.log().write("outbox ignored: " + outboxText.error());
    } else if (outboxText.value()) {
        const std::string* t = &*outboxText.value();
        OffFrame<DecodedOutbox> decoding([t] { return decodeWithRecord(*t); },
                                         t->size() < kLargeRecord);
        if (!decoding.done()) {
            const Raised raised(reading_);
            co_await waitUntil([d = &decoding] { return d->done(); });
        }
        DecodedOutbox d = decoding.take();
        decoded.emplace(std::move(d.entry));
        keptRecord = std::move(d.record);
    }
    std::optional<OutboxEntry> kept =
        decoded ? keptOutbox(account, serverRevision, std::move(*decoded)) : std::nullopt;
    if (kept && kept->record && kept->base) {
        // The server's record is this device's line when it is the one acknowledged, the one
        // posted last, or the kept record itself. An outbox of an earlier build names no base
        // and is taken as before: loaded when newer, passed over when older.
        const bool ours =
            serverRevision == *kept->base ||
            (serverRevision == kept->revision && req->body == *kept->record) ||
            (serverRevision == kept->posted && recordDigest(req->body) == kept->postedDigest);
        if (!ours) {
            g.log().write("outbox: revision " + std::to_string(kept->revision) +
                          " was not built on the server's " + std::to_string(serverRevision));
            if (kept->opening) {
                // The opening was paid on this device's side: it is shown there, and the choice
                // comes once it is kept or sold, so its drop and payment stay on one side.
                prefs.setString(keys::SaveDataKey, *kept->record);
                if (keptRecord) {
                    loadRecord(g, std::move(*keptRecord), false);
                } else if (!loadStoredRecord(g, false)) {
                    errorShown.emit(true);
                    progressShown.emit(false);
                    co_return;
                }
                revision_ = std::max(serverRevision, kept->revision);
                base_ = kept->base;
                if (kept->revision == *kept->base) acked_ = *kept->record;
                accountLoaded_ = true;
                unacked_ = *kept->record;
                unackedRevision_ = kept->revision;
                orders(g).adopt(kept->orders);
                finishLoad(kept->opening);
                askWhichToKeep(*kept->record, kept->revision, req->body, serverRevision, false,
                               kept->orders);
                co_return;
            }
            askWhichToKeep(*kept->record, kept->revision, req->body, serverRevision, true,
                           kept->orders);
            progressShown.emit(false);
            co_return;
        }
    }
    if (kept && !kept->record && kept->opening && kept->revision < serverRevision) {
        // An opening kept without its record, paid before another device's save: whether the
        // server's record holds the payment is not known. It is offered with its payment
        // taken on this device's side, and the player chooses once its drop is kept.
        if (offerOnChoice(req->body, theirs ? *theirs : SaveData{}, serverRevision, *kept->opening))
            co_return;
        kept.reset();
    }
    // A record this device saved but the server never acknowledged is newer than its copy.
    const bool restore = kept && kept->record && kept->revision > serverRevision;
    if (restore)
        g.log().write("outbox: revision " + std::to_string(kept->revision) +
                      " loaded over the server's " + std::to_string(serverRevision));
    prefs.setString(keys::SaveDataKey, restore ? *kept->record : req->body);
    std::optional<SaveData>& read = restore ? keptRecord : theirs;
    if (read) {
        loadRecord(g, std::move(*read), false);
    } else if (!loadStoredRecord(g, false)) {
        errorShown.emit(true);
        progressShown.emit(false);
        co_return;
    }
    revision_ = std::max(serverRevision, kept ? kept->revision : 0);
    base_ = serverRevision;
    acked_ = req->body;
    accountLoaded_ = true;
    if (restore) {
        unacked_ = *kept->record;
        unackedRevision_ = kept->revision;
        // The restored record already holds these grants: the store's redelivery of the
        // same orders grants nothing, and the repost consumes them.
        orders(g).adopt(kept->orders);
        if (!postInFlight_) startPost();
    }
    finishLoad(kept ? kept->opening : std::nullopt);
}

bool RecordSync::offerOnChoice(const std::string& record, SaveData theirs, long long revision,
                               const PendingOpening& opening) {
    Game& g = game();
    if (record.empty() || theirs.money < opening.paid) {
        g.log().write("outbox ignored: its opening of case " + std::to_string(opening.caseNumber) +
                      " cannot be paid on the server's record");
        return false;
    }
    g.prefs().setString(keys::SaveDataKey, record);
    loadRecord(g, std::move(theirs), false);
    revision_ = revision;
    base_ = revision;
    acked_ = record;
    accountLoaded_ = true;
    finishLoad(opening);
    if (!opening_) return true;
    askWhichToKeep(record, revision, record, revision, false, {});
    PlayerState& state = playerState(g);
    state.addCoins(-static_cast<int>(opening.paid));
    state.save();
    return true;
}

void RecordSync::finishLoad(const std::optional<PendingOpening>& opening) {
    Game& g = game();
    if (opening) restoreOpening(*opening);
    // The sign-in panel goes, the clocks start and the offers come.
    shell(g).accountLoaded.emit();
    errorShown.emit(false);
    progressShown.emit(false);
}

void RecordSync::send() {
    if (!hosted()) return;
    if (!accountLoaded_) {
        game().log().write("save kept locally: the account's record is not loaded yet");
        return;
    }
    unacked_ = game().prefs().getString(keys::SaveDataKey);
    unackedRevision_ = ++revision_;
    writeOutbox();
    if (conflict_) {
        // Held until the player keeps one of the two: this device's side is the newest save.
        conflict_->mine = unacked_;
        conflict_->mineRevision = unackedRevision_;
        if (!choiceWaits_)
            mineChanged.emit(sideOf(game(), msg::ConflictThisDevice, conflict_->mine,
                                    conflict_->mineRevision, game().clock().now().toText()));
        return;
    }
    if (postInFlight_) {
        postWaiting_ = true;
        return;
    }
    startPost();
}

void RecordSync::startPost() {
    // In flight from now, not from the routine's first step: a second save in this frame
    // waits for this post instead of starting its own.
    postInFlight_ = true;
    startRoutine("SetCoin");
}

Routine RecordSync::SetCoin() {
    Game& g = game();
    for (;;) {
        postWaiting_ = false;
        if (unacked_.empty() || conflict_) break;
        // Nothing reaches the server before the outbox holds it: a payment the server took
        // always has its opening on disk.
        if (const DurableFile* file = g.outbox()) {
            if (file->writing()) co_await waitUntil([file] { return !file->writing(); });
            if (!file->durable()) {
                const std::string why = file->failure();
                g.log().write("save held back: the outbox is not written: " + why);
                saveFailedWith(text(g, msg::NoLocalSave), why);
                break;
            }
        }
        const PreferenceStore& prefs = g.prefs();
        const long long sent = unackedRevision_;
        const std::string sentRecord = unacked_;
        posted_ = sent;
        postedRecord_ = sentRecord;
        auto headers = authHeaders();
        headers.emplace_back("X-Record-Revision", std::to_string(sent));
        FormFields form{{"Id", prefs.getString(keys::googleid)},
                        {"SaveFile", unacked_},
                        {"LastSeen", prefs.getString(keys::LastSeen)},
                        {"Coins", std::to_string(prefs.getInt(keys::Coins))},
                        {"Donate", std::to_string(prefs.getInt(keys::donate))},
                        {"DonateTime", "5"}};
        // The store orders this record grants: the server consumes them with it.
        const std::vector<std::string> named = orders(g).toSave();
        if (!named.empty()) {
            std::string list;
            for (const auto& id : named) list += (list.empty() ? "" : ",") + id;
            form.emplace_back("Orders", std::move(list));
        }
        auto req = g.http().post(url(endpoint::Save), form, headers, RequestLimits::record());
        co_await waitDone(req);
        // A post whose answer was lost reached the server: sent again, the same revision is
        // refused as not newer. Another device's save of that revision is refused the same
        // way, so the server's record is fetched: it is ours only when it is the text sent.
        bool heldAlready = false;
        if (req->status == 409) {
            auto fetch = g.http().post(url(endpoint::Fetch),
                                       {{"Id", prefs.getString(keys::googleid)},
                                        {"SaveFile", prefs.getString(keys::SaveDataKey)}},
                                       authHeaders(), RequestLimits::record());
            co_await waitDone(fetch);
            const Result<long long> theirs = serverRevision(*fetch);
            Status whole = !fetch->ok()          ? Status(Error{fetch->error})
                           : !theirs             ? Status(Error{theirs.error()})
                           : fetch->body.empty() ? Status(Error{"the server holds no record"})
                                                 : Status(Ok{});
            if (whole) {
                OffFrame<Status> checking(
                    [body = std::string_view(fetch->body)] { return checkRecord(body); },
                    fetch->body.size() < kLargeRecord);
                if (!checking.done()) co_await waitUntil([c = &checking] { return c->done(); });
                whole = checking.take();
            }
            if (whole && theirs.value() == sent && fetch->body == sentRecord) {
                heldAlready = true;
            } else if (whole) {
                g.log().write("save: the server holds revision " + std::to_string(theirs.value()) +
                              " of another device");
                askWhichToKeep(unacked_, unackedRevision_, fetch->body, theirs.value(), false,
                               orders(g).toSave());
                break;
            } else {
                g.log().write("the server's record is refused: " + whole.error());
            }
        }
        // Orders the server will never consume for this account (consumed by a post whose
        // answer was lost, or not its own) are named no more, and the record goes again.
        if (req->status == 422) {
            std::vector<std::string> refused;
            for (const auto& id : splitList(header(*req, "X-Refused-Orders")))
                if (std::find(named.begin(), named.end(), id) != named.end()) refused.push_back(id);
            if (!refused.empty()) {
                g.log().write("SAVE Сервер ответил: ", req->body);
                orders(g).saved(refused);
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
            saveFailedWith(text(g, what), req->error);
            break;
        }
        g.log().write("SAVE Сервер ответил: ", req->body);
        // A revision the server held already was stored, orders and all, by the post whose
        // answer was lost.
        if ((req->status == 200 || heldAlready) && !named.empty()) orders(g).saved(named);
        base_ = sent;
        acked_ = sentRecord;
        if (sent == unackedRevision_) {
            // The server holds the newest record: the outbox needs it no more.
            unacked_.clear();
            writeOutbox();
        }
        if (saveFailed_) {
            saveFailed_ = false;
            errorShown.emit(false);
        }
        // Saves made while this post flew: send the newest record once.
        if (!postWaiting_) break;
    }
    postInFlight_ = false;
    postWaiting_ = false;
}

Routine RecordSync::RetrySave() {
    float pause = kFirstRetryPause;
    while (saveFailed_) {
        co_await waitSeconds(game().time(), pause);
        if (!saveFailed_ || unacked_.empty() || conflict_) break;
        // A record the outbox could not hold is written again before it may go out.
        if (const DurableFile* file = game().outbox(); file && !file->writing() && !file->durable())
            writeOutbox();
        if (!postInFlight_) startPost();
        co_await waitUntil([this] { return !saving(); });
        pause = std::min(pause * 2, kLongestRetryPause);
    }
}

void RecordSync::sendNowForQuit() {
    if (!accountLoaded_ || postInFlight_ || unacked_.empty() || conflict_) return;
    // The disk gets one more try too: the record goes out only once the outbox holds it.
    if (const DurableFile* file = game().outbox(); file && !file->writing() && !file->durable())
        writeOutbox();
    startPost();
}

void RecordSync::keepOpening(const PendingOpening& opening) {
    opening_ = opening;
    writeOutbox();
}

void RecordSync::endOpening() {
    if (!opening_) return;
    opening_.reset();
    writeOutbox();
    if (conflict_ && choiceWaits_) showChoice();
}

void RecordSync::writeOutbox() {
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
    // An opening whose payment the server took is kept with the record it took: a launch
    // that meets another device's save over it then has this device's side to offer.
    if (unacked_.empty() && opening_ && base_ && !acked_.empty()) {
        e.record = acked_;
        e.revision = *base_;
    }
    if (!unacked_.empty()) e.orders = orders(g).toSave();
    e.opening = opening_;
    e.base = base_;
    if (HistoryRecorder* recorder = g.slot<HistoryRecorder>().get())
        e.history = recorder->carriedByOutbox();
    if (!unacked_.empty() && posted_ > (base_ ? *base_ : 0) && posted_ != unackedRevision_) {
        e.posted = posted_;
        e.postedDigest = recordDigest(postedRecord_);
    }
    const Status st = e.empty() ? file->remove() : file->write(encodeOutbox(e));
    if (!st) g.log().write("outbox not written: " + st.error());
}

bool RecordSync::carriesHistory() const {
    Game& g = game();
    return hosted() && g.outbox() && !g.prefs().getString(keys::googleid).empty();
}

std::optional<OutboxEntry> RecordSync::keptOutbox(const std::string& account,
                                                  long long serverRevision,
                                                  Result<OutboxEntry> entry) {
    Game& g = game();
    DurableFile* file = g.outbox();
    if (!entry) {
        g.log().write("outbox ignored: " + file->where() + " is " + entry.error());
        // Set aside, the damaged file stays for a look by hand and no later save replaces it.
        const Result<std::string> kept = file->setAside();
        if (kept)
            g.log().write("outbox: the damaged file is set aside as " + kept.value());
        else
            g.log().write("outbox: the damaged file could not be set aside: " + kept.error());
        notices(g).tell(
            caseroll::text(g, msg::RecordRefused) + entry.error() +
            (kept ? filledIn(caseroll::text(g, msg::FileKeptAs), {{"{file}", kept.value()}})
                  : std::string()));
        return std::nullopt;
    }
    if (entry->account != account) {
        g.log().write("outbox ignored: it belongs to another account");
        return std::nullopt;
    }
    // A record at or below the server's revision that names its base is kept: the caller tells
    // whether the server holds it or another device's. Earlier builds' outboxes name none. An
    // opening without a record was paid in a save the server took; another device may have
    // saved since, so it is offered on the server's record rather than lost.
    if (entry->revision < serverRevision && (entry->record ? !entry->base : !entry->opening)) {
        g.log().write("outbox ignored: its revision " + std::to_string(entry->revision) +
                      " is older than the server's " + std::to_string(serverRevision));
        return std::nullopt;
    }
    return std::move(*entry);
}

void RecordSync::restoreOpening(const PendingOpening& opening) {
    // The outbox holds it already: the case screen that takes it makes it the state's opening
    // without a write. A roll under way in this run is newer than any the outbox kept, and the
    // case screen leaves the offer then. The record loaded is its payment's, which counts the
    // cases before it, or another device's built on that: the counts go on from it.
    const PreferenceStore& prefs = game().prefs();
    PendingOpening resumed = opening;
    resumed.cases = prefs.getInt(keys::CaseCount) + 1;
    resumed.exp = prefs.getInt(keys::Exp);
    const std::optional<PendingOpening> before = opening_;
    opening_ = resumed;
    openingOffered.emit(resumed);
    if (playerState(game()).opening() != resumed) {
        opening_ = before;
        return;
    }
    game().log().write("outbox: the opening of case " + std::to_string(opening.caseNumber) +
                       " offered again");
}

void RecordSync::askWhichToKeep(std::string mine, long long mineRevision, std::string theirs,
                                long long theirsRevision, bool atLoad,
                                std::vector<std::string> orders) {
    Game& g = game();
    conflict_ = Conflict{std::move(mine), mineRevision, std::move(theirs),
                         theirsRevision,  atLoad,       std::move(orders)};
    // An opening on screen was paid on this device's side: kept now, the other side would get
    // its drop without its payment. The choice comes once it is kept or sold.
    if (opening_) {
        choiceWaits_ = true;
        g.log().write("save: the choice waits for the opening on screen");
        errorShown.emit(false);
        return;
    }
    showChoice();
}

void RecordSync::showChoice() {
    Game& g = game();
    choiceWaits_ = false;
    const std::string now = g.clock().now().toText();
    errorShown.emit(false);
    choiceShown.emit(
        Choice{text(g, msg::SaveConflict),
               sideOf(g, msg::ConflictThisDevice, conflict_->mine, conflict_->mineRevision, now),
               sideOf(g, msg::ConflictServer, conflict_->theirs, conflict_->theirsRevision, now),
               text(g, msg::KeepThisDevice), text(g, msg::KeepServer)});
}

Result<std::string> RecordSync::setAside(const std::string& record, long long revision) {
    DurableFile* outbox = game().outbox();
    if (!outbox) return Error{"this device has no data folder"};
    const std::filesystem::path folder = std::filesystem::path(outbox->where()).parent_path();
    // A free name: no copy set aside earlier is ever written over.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = "kept-save-" + std::to_string(revision) +
                                 (n > 1 ? "-" + std::to_string(n) : std::string()) + ".json";
        const std::filesystem::path path = folder / name;
        std::error_code ec;
        if (std::filesystem::exists(path, ec) || ec) continue;
        FolderFile file(path.string());
        if (Status st = file.write(record); !st) return Error{st.error()};
        return path.string();
    }
    return Error{"no free name for a kept save in " + folder.string()};
}

void RecordSync::KeepMine() {
    applyChoice(true);
}

void RecordSync::KeepTheirs() {
    applyChoice(false);
}

void RecordSync::applyChoice(bool keepMine) {
    if (!conflict_ || choiceWaits_) return;
    Game& g = game();
    const Conflict c = *conflict_;
    // The other record is on disk before anything replaces it; until then the choice stays.
    const Result<std::string> kept =
        keepMine ? setAside(c.theirs, c.theirsRevision) : setAside(c.mine, c.mineRevision);
    if (!kept) {
        g.log().write("kept save not written: " + kept.error());
        keepFailed.emit(text(g, msg::NoLocalSave) + kept.error());
        return;
    }
    keptCopy_ = kept.value();
    g.log().write("save set aside in " + keptCopy_);
    conflict_.reset();
    choiceMade.emit();
    PreferenceStore& prefs = g.prefs();
    prefs.setString(keys::SaveDataKey, keepMine ? c.mine : c.theirs);
    if (!loadStoredRecord(g, true)) {
        errorShown.emit(true);
        return;
    }
    // Both sides now build on the server's revision.
    revision_ = std::max(revision_, c.theirsRevision);
    base_ = c.theirsRevision;
    acked_ = c.theirs;
    accountLoaded_ = true;
    if (keepMine) {
        if (c.atLoad) orders(g).adopt(c.orders);
        unacked_ = c.mine;
        unackedRevision_ = ++revision_;
    } else {
        unacked_.clear();
        orders(g).dropped(c.orders);
    }
    writeOutbox();
    if (keepMine && !postInFlight_) startPost();
    notices(g).tell(text(g, msg::ConflictKept) + keptCopy_);
    if (c.atLoad) finishLoad(std::nullopt);
}

void RecordSync::Reconnect() {
    Game& g = game();
    if (!g.device().hasNetwork()) {
        // The attempt's number changes the panel each press, so a press is seen to have tried.
        tellFailure(
            filledIn(text(g, msg::ReconnectOffline), {{"{n}", std::to_string(++offlineTries_)}}),
            text(g, msg::NoGameServices));
        progressShown.emit(false);
        notices(g).tell(text(g, "no_game_services"), Cue::Error);
        return;
    }
    offlineTries_ = 0;
    if (g.gameServices().signedIn()) {
        errorShown.emit(false);
        progressShown.emit(false);
        if (!accountLoaded_) {
            // The fetch failed: fetch again rather than post over a record never seen.
            progressShown.emit(true);
            startRoutine("GetUser");
            return;
        }
        playerState(g).save();
        return;
    }
    playerState(g).items().clear();
    shell(g).signInAsked.emit();
    progressShown.emit(true);
}

void RecordSync::tellFailure(const std::string& why) {
    tellFailure(text(game(), msg::ConnectFailed), why);
}

void RecordSync::saveFailedWith(const std::string& what, const std::string& why) {
    tellFailure(what, why);
    errorShown.emit(true);
    progressShown.emit(false);
    // One retry routine at a time: it keeps trying until a save goes through.
    if (!saveFailed_) {
        saveFailed_ = true;
        startRoutine("RetrySave");
    }
}

void RecordSync::tellFailure(const std::string& what, const std::string& why) {
    Game& g = game();
    // The transport's causes are English; the common ones have rows of the caption table.
    failureTold.emit(what + caption(g, why) + " (" + g.clock().now().toText() + ")");
}

std::optional<Routine> RecordSync::makeRoutine(std::string_view name) {
    if (name == "RegisterUser") return RegisterUser();
    if (name == "GetUser") return GetUser();
    if (name == "SetCoin") return SetCoin();
    if (name == "RetrySave") return RetrySave();
    return std::nullopt;
}

RecordSync& recordSync(Game& game) {
    return *game.part<RecordSync>();
}

}  // namespace caseroll
