#pragma once

#include <optional>
#include <string_view>

#include "net/history.hpp"
#include "rules/roll_motion.hpp"

namespace caseroll {

class Game;

// What paying for openings took, and the progress before the first of them: openings whose
// payment the outbox cannot hold are given back whole.
struct OpeningsPaid {
    int price = 0;  // per opening; 0 when nothing was paid
    int count = 0;
    int cases = 0, exp = 0, rank = 0;
    int paid() const { return price * count; }
};

// Pays for `count` openings of case k with one save, before any of them rolls: nothing under
// the pass, when `pay` is false (a rewarded video paid) or for a case without a price.
OpeningsPaid payForOpenings(Game& game, int caseNumber, int count, bool pay);

// Whether paid openings wait for the outbox to hold their payment before they go on.
bool paymentAwaitsOutbox(Game& game, const OpeningsPaid& paid);

enum class PaymentWrite { Writing, Held, GivenBack };

// How the outbox's write of the payment stands. When it failed, the payment and what the
// openings changed since are given back with one save, the opening under way is ended and the
// player is told; `what` names them in the log ("the paid opening is given back").
PaymentWrite settlePayment(Game& game, const OpeningsPaid& paid, std::string_view what);

// One opening whose drop its draw decided: counted, and the drop stamped with what it stands
// on ("CaseCount" with it counted, "Exp" before its experience, `paid`, a new history id) and
// kept as the opening under way, so that the outbox holds it until it is kept or sold. A roll
// that rests on no cell is counted with nothing kept.
std::optional<PendingOpening> openCase(Game& game, std::optional<PendingOpening> drop, int paid);

// The drop of an opening is presented: its experience (none for case 11), the rank weighed,
// and its entry for the history, which the caller records with the opening's history id.
HistoryAction landOpening(Game& game, const PendingOpening& opening,
                          const std::optional<FairTag>& fair);

}  // namespace caseroll
