#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/signal.hpp"
#include "platform/store/preference_store.hpp"
#include "rules/roll_motion.hpp"
#include "state/owned_items.hpp"
#include "state/record.hpp"

namespace caseroll {

class Game;

// The parts of the player's progress that screens show and actions change.
enum class Progress { Coins, Exp, Rank, CaseCount, WeapCount };

// The one owner of the player's progress. Every change is written through to the preference
// store under the key the record codec reads ("Coins", "Exp", ...), so what is stored and
// the record text stay as they were, and is then signalled to the screens.
class PlayerState {
public:
    explicit PlayerState(PreferenceStore& prefs) : prefs_(prefs) {}

    int coins() const { return get(Progress::Coins); }
    int exp() const { return get(Progress::Exp); }
    int rank() const { return get(Progress::Rank); }
    int caseCount() const { return get(Progress::CaseCount); }
    int weapCount() const { return get(Progress::WeapCount); }
    // Whether the balance covers `price` (a 64-bit product such as ten openings included).
    bool canPay(long long price) const { return coins() >= price; }

    void setCoins(int coins) { set(Progress::Coins, coins); }
    // Adds `delta` coins (takes them when negative).
    void addCoins(int delta) { add(Progress::Coins, delta); }
    void setExp(int exp) { set(Progress::Exp, exp); }
    void addExp(int delta) { add(Progress::Exp, delta); }
    void setRank(int rank) { set(Progress::Rank, rank); }
    void setCaseCount(int n) { set(Progress::CaseCount, n); }
    void setWeapCount(int n) { set(Progress::WeapCount, n); }

    // Sets the progress stored under a preference key; false for a key that holds no
    // progress of this state (scripts set such keys through here, so the screens hear of it).
    bool setByKey(std::string_view key, int value);

    // The items owned, with their own change signal.
    OwnedItems& items() { return items_; }
    const OwnedItems& items() const { return items_; }

    // The promotional codes redeemed, as the record keeps them.
    const std::vector<promolist>& promoCodes() const { return promo_; }
    void setPromoCodes(std::vector<promolist> codes) { promo_ = std::move(codes); }
    bool redeemed(std::string_view code) const;
    void addPromoCode(std::string code) { promo_.push_back({1, std::move(code)}); }

    int get(Progress p) const;
    void set(Progress p, int value);
    void add(Progress p, int delta) { set(p, get(p) + delta); }

    // The name the player shows: the one chosen in the game when there is one, else the
    // sign-in name, else "Player".
    std::string name() const;
    // The name chosen in the game ("AnotherName") and the sign-in name ("username").
    void setChosenName(const std::string& name);
    void setSignInName(const std::string& name);

    // Asks for the record to be saved now: the save flow builds it from this state and the
    // inventory, writes it through and posts it.
    void save() { saveRequested.emit(); }
    // Asks for the rank to be weighed against the experience now (a roll's end, a sale, a
    // purchase, a contract): the ranks listen and step up when it is due.
    void weighRank() { rankDue.emit(); }

    // The opening under way, from its drop's draw until the drop is kept or sold: the outbox
    // keeps it, so that one a quit or a crash interrupted is offered again.
    const std::optional<PendingOpening>& opening() const { return opening_; }
    void setOpening(std::optional<PendingOpening> opening);
    void endOpening() { setOpening(std::nullopt); }

    // Changes made while a WriteGroup stands reach the outbox in one write: a payment with the
    // opening it pays for, a drop kept with the end of its opening.
    class WriteGroup {
    public:
        explicit WriteGroup(PlayerState& state) : state_(state) { state_.grouping.emit(true); }
        ~WriteGroup() { state_.grouping.emit(false); }
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

    private:
        PlayerState& state_;
    };

    // Raised after each change, with what changed.
    Signal<Progress> changed;
    // Raised after either name changed.
    Signal<> nameChanged;
    // Raised when the opening under way begins, ends or is replaced.
    Signal<> openingChanged;
    // True when a write group begins, false when it ends.
    Signal<bool> grouping;
    Signal<> saveRequested;
    Signal<> rankDue;

private:
    PreferenceStore& prefs_;
    OwnedItems items_;
    std::vector<promolist> promo_;
    std::optional<PendingOpening> opening_;
};

// The state of the game's player; every built game has one.
PlayerState& playerState(Game& game);

}  // namespace caseroll
