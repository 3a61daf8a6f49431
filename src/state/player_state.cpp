/*
 * Reads and writes the player's progress and names through the preference store, and keeps the
 * opening and the redeemed codes in memory. Progress values go through one table that pairs each
 * field with its key, used in both directions. Writes reach the store before the signal, so a
 * listener that reads back gets the new value.
 */
#include "state/player_state.hpp"

#include <array>
#include <utility>

#include "platform/runtime/game.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {

namespace {

constexpr std::array<std::pair<Progress, std::string_view>, 5> kKeys{{
    {Progress::Coins, keys::Coins},
    {Progress::Exp, keys::Exp},
    {Progress::Rank, keys::Rank},
    {Progress::CaseCount, keys::CaseCount},
    {Progress::WeapCount, keys::WeapCount},
}};

// A Progress value added to the enum needs a row in kKeys, or it gets the empty key here.
std::string_view keyOf(Progress p) {
    for (const auto& [field, key] : kKeys)
        if (field == p) return key;
    return {};
}

}  // namespace

int PlayerState::get(Progress p) const {
    return prefs_.getInt(keyOf(p));
}

void PlayerState::set(Progress p, int value) {
    prefs_.setInt(keyOf(p), value);
    changed.emit(p);
}

bool PlayerState::setByKey(std::string_view key, int value) {
    for (const auto& [field, k] : kKeys)
        if (k == key) {
            set(field, value);
            return true;
        }
    return false;
}

std::string PlayerState::name() const {
    // Existence decides, not content: a chosen name stored as empty text still wins over the
    // sign-in name.
    if (prefs_.exists(keys::AnotherName)) return prefs_.getString(keys::AnotherName);
    if (prefs_.exists(keys::username)) return prefs_.getString(keys::username);
    return "Player";
}

void PlayerState::setChosenName(const std::string& name) {
    prefs_.setString(keys::AnotherName, name);
    nameChanged.emit();
}

void PlayerState::setSignInName(const std::string& name) {
    prefs_.setString(keys::username, name);
    nameChanged.emit();
}

void PlayerState::setOpening(std::optional<PendingOpening> opening) {
    // Setting an equal opening, or ending one when none is under way, raises no signal.
    if (opening_ == opening) return;
    opening_ = std::move(opening);
    openingChanged.emit();
}

bool PlayerState::redeemed(std::string_view code) const {
    for (const promolist& p : promo_)
        if (p.name == code) return true;
    return false;
}

PlayerState& playerState(Game& game) {
    return *game.part<PlayerState>();
}

}  // namespace caseroll
