/*
 * Handles the stages of opening cases: taking the payment, following its write to the outbox,
 * counting each opening and stamping its drop, and giving experience when the drop lands. The
 * payment step returns a snapshot of the progress before any opening, which the settling step uses
 * to undo everything if the write failed. Landing builds the history entry but leaves recording it
 * to the caller.
 */
#include "actions/open.hpp"

#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "rules/item_value.hpp"
#include "rules/prices.hpp"
#include "rules/rarity.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// The case whose openings earn no experience.
constexpr int kNoExperienceCase = 11;

}  // namespace

OpeningsPaid payForOpenings(Game& game, int caseNumber, int count, bool pay) {
    PlayerState& state = playerState(game);
    // The snapshot must be taken before the openings change the case count, experience or rank.
    // The price starts at 0, which later steps read as nothing paid.
    OpeningsPaid p{0, count, state.caseCount(), state.exp(), state.rank()};
    if (pay && game.prefs().getInt(keys::Free) != 1)
        p.price = casePrice(game.data().cases, caseNumber);
    if (p.price > 0) {
        // One charge covers all the openings: three at 50 take 150.
        state.addCoins(-p.paid());
        state.save();
    }
    return p;
}

bool paymentAwaitsOutbox(Game& game, const OpeningsPaid& paid) {
    return paid.price > 0 && game.outbox() != nullptr;
}

PaymentWrite settlePayment(Game& game, const OpeningsPaid& paid, std::string_view what) {
    const DurableFile* file = game.outbox();
    if (file && file->writing()) return PaymentWrite::Writing;
    // Without an outbox there is no write to wait for, so the payment counts as held.
    if (!file || file->durable()) return PaymentWrite::Held;
    game.log().write(std::string(what) + ": the outbox is not written: " + file->failure());
    PlayerState& state = playerState(game);
    PlayerState::WriteGroup group(state);
    state.endOpening();
    state.addCoins(paid.paid());
    // Setting the old count back undoes the increments openCase made for each opening.
    state.setCaseCount(paid.cases);
    // Ten openings add their experience as they roll; one adds it only once it rolled.
    if (state.exp() != paid.exp || state.rank() != paid.rank) {
        state.setExp(paid.exp);
        state.setRank(paid.rank);
        // The rank is weighed only after both old values are back, so it is judged on the restored
        // experience.
        state.weighRank();
    }
    state.save();
    notices(game).tell(text(game, msg::OpenNotSaved));
    return PaymentWrite::GivenBack;
}

std::optional<PendingOpening> openCase(Game& game, std::optional<PendingOpening> drop, int paid) {
    PlayerState& state = playerState(game);
    // Counting comes before the empty-drop exit and before the stamp: from a count of 41, the drop
    // carries 42.
    state.add(Progress::CaseCount, 1);
    if (!drop) return std::nullopt;
    drop->cases = state.caseCount();
    drop->exp = state.exp();
    drop->paid = paid;
    // The id is fixed while the opening is under way, so the entry recorded after landing can use
    // the same one.
    drop->historyId = history(game).newId();
    state.setOpening(*drop);
    return drop;
}

HistoryAction landOpening(Game& game, const PendingOpening& o, const std::optional<FairTag>& fair) {
    PlayerState& state = playerState(game);
    if (o.caseNumber != kNoExperienceCase && rarityOf(o.rarity))
        state.addExp(experienceFor(ExpAction::Roll, o.rarity));
    // Weighed after the experience is added, so this drop can already count towards the rank.
    state.weighRank();
    HistoryAction a;
    a.kind = "open";
    a.caseNumber = o.caseNumber;
    a.sprite = o.sprite;
    a.rarity = o.rarity;
    a.stattrack = o.stattrack;
    a.paid = o.paid;
    a.fair = fair;
    // A sprite missing from the catalogue leaves the entry's name and value at their defaults; the
    // rest is still filled in.
    if (const Knifes* entry = catalogueBySprite(game.data().catalogue, o.sprite)) {
        a.name = entry->weapName;
        a.value = itemValue(entry->knifePrice, o.stattrack);
    }
    return a;
}

}  // namespace caseroll
