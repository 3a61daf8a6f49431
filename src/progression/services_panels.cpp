/*
 * Fills and shows two panels, a leaderboard and an achievement list, from data the game services
 * hand over. awake() registers a callback for each; when one is called, its panel's rows are
 * rewritten, the other panel is hidden and blockimage is shown. The panels share blockimage, so
 * they are never meant to be open together, and closing either one hides it too.
 */
#include "progression/services_panels.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "progression/rank_manager.hpp"
#include "rules/experience.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

void ServicesPanels::declare(Binder& b) {
    b.ref("leaderpan", leaderpan);
    b.ref("leaderme", leaderme);
    b.ref("achivpan", achivpan);
    b.ref("blockimage", blockimage);
    // Scene names count from 1 while the array counts from 0: leaderrow1 is leaderrows[0].
    for (std::size_t i = 0; i < kLeaderRows; ++i)
        b.ref("leaderrow" + std::to_string(i + 1), leaderrows[i]);
    for (std::size_t i = 0; i < kAchievementRows; ++i)
        b.ref("achivrow" + std::to_string(i + 1), achivrows[i]);
}

void ServicesPanels::awake() {
    // The services keep these callbacks, so each checks that the panel object still exists before
    // using this.
    std::weak_ptr<void> alive = lifetime();
    ServiceScreens screens;
    screens.leaderboard = [this, alive](const LeaderboardScreen& s) {
        if (!alive.expired()) showLeaderboard(s);
    };
    screens.achievements = [this, alive](const std::vector<AchievementProgress>& p) {
        if (!alive.expired()) showAchievements(p);
    };
    game().gameServices().setScreens(std::move(screens));
}

void ServicesPanels::showLeaderboard(const LeaderboardScreen& screen) {
    Game& g = game();
    const PreferenceStore& prefs = g.prefs();
    for (std::size_t i = 0; i < kLeaderRows; ++i) {
        // Rows past the end of the answer are cleared, or names from an earlier opening would
        // remain. With no entries at all, the first row carries the "empty" message. Entries
        // beyond the tenth are not shown.
        if (i >= screen.top.size()) {
            leaderrows[i].setText(i == 0 ? text(g, msg::LeaderEmpty) : std::string());
            continue;
        }
        const LeaderboardEntry& e = screen.top[i];
        // The board keeps the name the account signed in with; the player's own row shows the
        // name they chose since, unless they chose none.
        const bool own = screen.own && screen.own->rank == e.rank;
        const std::string chosen = own ? prefs.getString(keys::AnotherName) : std::string();
        // Both choices are strings that outlive this reference within the iteration, so nothing is
        // copied.
        const std::string& name = chosen.empty() ? e.name : chosen;
        leaderrows[i].setText(std::to_string(e.rank) + ".  " + name + "   " +
                              std::to_string(e.score));
    }
    // The player's place has its own line because it may lie outside the rows listed above.
    if (screen.own)
        leaderme.setText(text(g, msg::LeaderPlace) + std::to_string(screen.own->rank) + "   " +
                         std::to_string(screen.own->score));
    else
        leaderme.setText(text(g, msg::LeaderNone));
    achivpan.hide();
    leaderpan.show();
    blockimage.show();
}

void ServicesPanels::showAchievements(const std::vector<AchievementProgress>& progress) {
    const auto& ids = game().data().settings.achievements;
    for (std::size_t i = 0; i < kAchievementRows; ++i) {
        // An achievement absent from the answer counts as 0%. Rows follow the order of the
        // settings' ids, not the order of the answer, and the id list must cover all
        // kAchievementRows.
        double percent = 0;
        for (const auto& p : progress)
            if (p.id == ids[i]) percent = p.percent;
        // achiv1 is earned on arriving at rank 2, achiv17 at rank 18.
        const auto step = rankStep(static_cast<int>(i) + 2);
        // A rank without a step falls back to the raw id. The services give percent, while
        // progressText() takes a fraction: 50 becomes 0.5 and prints as "50%".
        achivrows[i].setText((step ? std::string(step->name) : ids[i]) + ": " +
                             progressText(static_cast<float>(percent / 100.0)));
    }
    leaderpan.hide();
    achivpan.show();
    blockimage.show();
}

void ServicesPanels::CloseLeaderboard() {
    leaderpan.hide();
    blockimage.hide();
}

void ServicesPanels::CloseAchievements() {
    achivpan.hide();
    blockimage.hide();
}

// Returns false for an unknown name, so the caller can tell that nothing was done.
bool ServicesPanels::invoke(std::string_view op, std::string_view) {
    if (op == "CloseLeaderboard")
        CloseLeaderboard();
    else if (op == "CloseAchievements")
        CloseAchievements();
    else
        return false;
    return true;
}

}  // namespace caseroll
