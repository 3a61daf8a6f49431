#include "progression/rank_manager.hpp"

#include "core/picture_lookup.hpp"
#include "core/pref_keys.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "progression/experience.hpp"

namespace caseroll {

void RankManager::declare(Binder& b) {
    b.ref("rankim", rankim);
    b.ref("rank", rank);
}

void RankManager::awake() {
    game().slots.rankManager.set(this);
    ranks = game().pictures().loadFolder("RanksIco/");
}

void RankManager::Levels() {
    PreferenceStore& prefs = game().prefs();
    if (prefs.getInt(keys::Rank) == 0) prefs.setInt(keys::Rank, 1);
    const int r = prefs.getInt(keys::Rank);
    const int e = prefs.getInt(keys::Exp);
    const auto step = rankStep(r);
    if (step && step->needed > 0 && e >= step->needed) {
        raznica = e - step->needed;
        prefs.setInt(keys::Rank, r + 1);
        prefs.setInt(keys::Exp, raznica);
        if (auto pic = pictureByName(ranks, std::to_string(r + 1))) rankim.setPicture(*pic);
    }
    UpdateName();
}

void RankManager::UpdateName() {
    if (auto step = rankStep(game().prefs().getInt(keys::Rank))) rank.setText(step->name);
}

}  // namespace caseroll
