#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/outbox.hpp"
#include "platform/runtime/controller.hpp"
#include "platform/runtime/signal.hpp"
#include "state/record.hpp"

namespace caseroll {

class Game;

// The player's record between this device and the backend: registers the account, fetches its
// record, posts every save after keeping it in the outbox, holds the choice between this
// device's record and another device's, and keeps the opening under way in the outbox. It
// shows nothing: the record screen (DBManager) shows its panels from these signals and hosts
// its routines, and nothing is synced while no screen hosts it.
class RecordSync {
public:
    explicit RecordSync(Game& game) : game_(game) {}
    RecordSync(const RecordSync&) = delete;
    RecordSync& operator=(const RecordSync&) = delete;

    // The controller whose routines carry the requests; the sync listens to the state and the
    // sign-in for as long as it lives.
    void host(Controller& controller);
    bool hosted() const { return host_ && !hostAlive_.expired(); }
    std::optional<Routine> makeRoutine(std::string_view name);

    // Registers the signed-in account and fetches its record.
    void Aut();
    // Posts the record under "SaveData" under the next revision, after keeping it in the
    // outbox. At most one post is in flight: saves made meanwhile wait, and only the newest
    // record is sent when the post ends.
    void send();
    void Reconnect();
    // The choice between this device's record and another device's on the server: the one
    // kept goes on, the other is written to a file in the data folder first.
    void KeepMine();
    void KeepTheirs();
    // Where the last record set aside by a choice was written; empty before one.
    const std::string& keptCopy() const { return keptCopy_; }
    bool choosing() const { return conflict_.has_value(); }
    // True once the fetch for the signed-in account has been applied; no save is posted before.
    bool accountLoaded() const { return hosted() && accountLoaded_; }

    // The opening under way, kept in the outbox from its first frame until keep or sell is
    // saved; endOpening comes before that save, so the saved record and the opening never
    // stand in the outbox together.
    void keepOpening(const PendingOpening& opening);
    void endOpening();
    const std::optional<PendingOpening>& opening() const { return opening_; }

    // Whether history actions can travel in the outbox: there is one, for a signed-in account.
    bool carriesHistory() const;
    // Writes the outbox now for the history actions it must carry.
    void carryHistory() { writeOutbox(); }

    // For quitting: a record the server has not acknowledged is sent now, without waiting
    // for the retry's pause. True while a save post is in flight.
    void sendNowForQuit();
    // A save post is in flight or about to start.
    bool saving() const { return postInFlight_; }
    // The fetched record is being read off the frame thread.
    bool reading() const { return reading_; }
    // The newest record not yet acknowledged; empty when the server has them all.
    bool unacknowledged() const { return !unacked_.empty(); }

    // The texts of the choice between two records.
    struct Choice {
        std::string question, mine, theirs, keepMine, keepTheirs;
    };

    // For the record screen.
    Signal<bool> errorShown;     // the connection-error panel comes or goes
    Signal<bool> progressShown;  // the progress indicator comes or goes
    // The error panel's line saying why and when the last attempt failed.
    Signal<const std::string&> failureTold;
    Signal<const Choice&> choiceShown;
    // This device's side of the choice shown, after a save made while it is up.
    Signal<const std::string&> mineChanged;
    // The choice stays: the record given up could not be set aside, for this reason.
    Signal<const std::string&> keepFailed;
    Signal<> choiceMade;
    // An opening a quit or a crash interrupted, to be shown again unless one rolls now.
    Signal<const PendingOpening&> openingOffered;

private:
    Game& game() const { return game_; }
    void startRoutine(std::string_view name);
    // The error panel's line: `what` went wrong (a connection by default), and `why`.
    void tellFailure(const std::string& why);
    void tellFailure(const std::string& what, const std::string& why);
    // A save that did not go through: the error panel says why, and the retry starts.
    void saveFailedWith(const std::string& what, const std::string& why);
    Routine RegisterUser();
    Routine GetUser();
    Routine SetCoin();
    // While a failed save keeps the error panel up: the newest record again after 1, 2, 4 ...
    // up to 30 seconds.
    Routine RetrySave();
    std::string url(std::string_view path) const;
    std::vector<std::pair<std::string, std::string>> authHeaders() const;
    void startPost();
    void writeOutbox();
    // The outbox left by an earlier run for this account (`entry`, as decoded), when it may
    // count against the server's record of that revision; every other outbox is logged and
    // passed over, a damaged one set aside.
    std::optional<OutboxEntry> keptOutbox(const std::string& account, long long serverRevision,
                                          Result<OutboxEntry> entry);
    void restoreOpening(const PendingOpening& opening);
    // What the fetch applies once the record is chosen: the menu's timers and an opening kept
    // by an earlier run.
    void finishLoad(const std::optional<PendingOpening>& opening);
    // Holds every save and shows both records until the player keeps one; while an opening is
    // on screen, the choice waits until it is kept or sold.
    void askWhichToKeep(std::string mine, long long mineRevision, std::string theirs,
                        long long theirsRevision, bool atLoad, std::vector<std::string> orders);
    // Writes `record` under a free name beside the outbox; the path, or why it failed.
    Result<std::string> setAside(const std::string& record, long long revision);
    // Shows the choice held in `conflict_`.
    void showChoice();
    void applyChoice(bool keepMine);

    struct Conflict {
        std::string mine;
        long long mineRevision = 0;
        std::string theirs;
        long long theirsRevision = 0;
        // Chosen before the account was loaded: the menu's start comes after the choice.
        bool atLoad = false;
        // The store orders whose grant `mine` carries.
        std::vector<std::string> orders;
    };
    // Offers an opening on `record`, another device's, its payment taken from it, and holds
    // a choice between that and the record as it came until the drop is kept. False when the
    // record cannot pay for it.
    bool offerOnChoice(const std::string& record, SaveData theirs, long long revision,
                       const PendingOpening& opening);

    Game& game_;
    Controller* host_ = nullptr;
    std::weak_ptr<void> hostAlive_;
    std::optional<Conflict> conflict_;
    // The choice is held back until the opening on screen ends.
    bool choiceWaits_ = false;
    std::string keptCopy_;
    // The newest revision the server acknowledged holding this device's record.
    std::optional<long long> base_;
    // The record the server holds at `base_`: while an opening is on screen the outbox keeps
    // it as the side its payment is on, in case another device saves over it.
    std::string acked_;
    long long posted_ = 0;
    std::string postedRecord_;

    bool accountLoaded_ = false;
    bool reading_ = false;
    bool postInFlight_ = false;
    bool postWaiting_ = false;
    bool saveFailed_ = false;
    // Reconnect presses without a network since the last one with it.
    int offlineTries_ = 0;
    long long revision_ = 0;
    std::string unacked_;
    long long unackedRevision_ = 0;
    std::optional<PendingOpening> opening_;
    int outboxHolds_ = 0;
    bool outboxDirty_ = false;
};

// The record sync of the game; every built game has one.
RecordSync& recordSync(Game& game);

}  // namespace caseroll
