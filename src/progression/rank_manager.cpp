/*
 * Drives the rank display, rank-ups and the sign-in panel. Shared state is the stored rank and
 * experience: Levels() changes them when rankDue fires, while update() reads them back from the
 * preferences to draw the bar and its label. Sign-in starts from Aut() or NewPlayer(), and both
 * end in signInDone(), which either stores the account and emits signedIn or shows why it failed
 * and offers another try. Rank pictures are looked up by rank number in the set that awake()
 * loads.
 */
#include "progression/rank_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

void RankManager::declare(Binder& b) {
    b.ref("rankim", rankim);
    b.ref("rank", rank);
    b.ref("progressim", progressim);
    b.ref("process", process);
    for (auto [field, ref] : {std::pair{"autpan", &autpan},
                              {"podklbut", &podklbut},
                              {"progressbar", &progressbar},
                              {"avatar", &avatar},
                              {"avatar3", &avatar3},
                              {"avatar4", &avatar4}})
        b.ref(field, *ref);
    b.optionalRef("autfail", autfail);
    b.optionalRef("newplayerbut", newplayerbut);
}

void RankManager::awake() {
    game().slot<RankManager>().set(this);
    PlayerState& state = playerState(game());
    state.rankDue.connect(lifetime(), [this] { Levels(); });
    // The rank's mark follows the rank, a record's included.
    state.changed.connect(lifetime(), [this](Progress p) {
        // Other kinds of progress leave the picture alone; experience is picked up by update()
        // instead.
        if (p != Progress::Rank) return;
        if (auto pic = pictureByName(ranks, std::to_string(playerState(game()).rank())))
            rankim.setPicture(*pic);
    });
    Shell& s = shell(game());
    s.accountLoaded.connect(lifetime(), [this] { autpan.hide(); });
    s.signInAsked.connect(lifetime(), [this] { Aut(); });
    ranks = game().pictures().loadFolder("RanksIco/");
    progressbar.hide();
}

void RankManager::start() {
    autpan.show();
}

void RankManager::Aut() {
    autfail.hide();
    podklbut.hide();
    newplayerbut.hide();
    progressbar.show();
    // The answer can come after this object is gone, so the callback tests the lifetime token
    // before it touches the captured this.
    std::weak_ptr<void> alive = lifetime();
    game().gameServices().signIn([this, alive](bool ok) {
        if (!alive.expired()) signInDone(ok);
    });
}

void RankManager::NewPlayer() {
    autfail.hide();
    podklbut.hide();
    newplayerbut.hide();
    progressbar.show();
    std::weak_ptr<void> alive = lifetime();
    game().gameServices().signInAsNewPlayer([this, alive](bool ok) {
        if (!alive.expired()) signInDone(ok);
    });
}

// Success counts only with a network as well. On that path the progress bar is left as it is, and
// autpan goes away when accountLoaded fires. On failure podklbut returns, so the player can try
// again.
void RankManager::signInDone(bool success) {
    Game& g = game();
    if (g.device().hasNetwork() && success) {
        // The name fields follow the state's signal.
        playerState(g).setSignInName(g.gameServices().playerName());
        g.prefs().setString(keys::googleid, g.gameServices().playerId());
        startRoutine("localImage");
        shell(g).signedIn.emit();
        return;
    }
    std::string why = g.gameServices().lastError();
    const bool setAside = g.gameServices().credentialSetAside();
    if (setAside) {
        // Not the connection: the device's own file. The old player may still be reached.
        autfail.setText(text(g, msg::KeyDamaged) + why);
        newplayerbut.show();
    } else {
        // Without a network, or with no reason given, the general message stands in for the
        // service's own error.
        if (!g.device().hasNetwork() || why.empty()) why = text(g, msg::NoGameServices);
        autfail.setText(text(g, msg::ConnectFailed) + caption(g, why));
    }
    autfail.show();
    if (g.device().hasNetwork()) {
        progressbar.hide();
        podklbut.show();
        if (!autpan.shown()) shell(g).signInFailed.emit(false);
    } else {
        podklbut.show();
        progressbar.hide();
        shell(g).signInFailed.emit(autpan.shown());
    }
    g.log().write("Fail login Play Games");
}

// The picture may arrive later than the sign-in, so this looks once a frame and leaves the avatars
// unchanged until there is one.
Routine RankManager::localImage() {
    while (!game().gameServices().playerPicture()) co_await nextFrame();
    const Picture picture = *game().gameServices().playerPicture();
    for (const auto& a : {avatar, avatar3, avatar4}) a.setPicture(picture);
}

std::optional<Routine> RankManager::makeRoutine(std::string_view name) {
    if (name == "localImage") return localImage();
    return std::nullopt;
}

// Takes one step per call and carries the surplus over. If rank 3 needed 3000, a player with 3200
// would become rank 4 with 200 left, and achievements[2] would be reported. A missing step, or one
// whose threshold is not positive, raises nothing.
void RankManager::Levels() {
    PreferenceStore& prefs = game().prefs();
    // Rank 0 means none stored yet. It must become 1 before r is read, because r - 1 indexes the
    // achievements below.
    if (prefs.getInt(keys::Rank) == 0) playerState(game()).setRank(1);
    const int r = prefs.getInt(keys::Rank);
    const int e = prefs.getInt(keys::Exp);
    const auto step = rankStep(r);
    if (step && step->needed > 0 && e >= step->needed) {
        raznica = e - step->needed;
        playerState(game()).setRank(r + 1);
        playerState(game()).setExp(raznica);
        if (auto pic = pictureByName(ranks, std::to_string(r + 1))) rankim.setPicture(*pic);
        NoteRank();
        // The ladder reports achiv1 on arriving at rank 2, ... achiv17 at rank 18.
        GetTheAchiv(game().data().settings.achievements[static_cast<std::size_t>(r - 1)]);
    }
    UpdateName();
}

// The name is refreshed first because the notice is built from the label's text; call this after
// the new rank is stored.
void RankManager::NoteRank() {
    UpdateName();
    Game& g = game();
    shell(g).rankNoted.emit(text(g, "rank_up") + rank.text() + "!");
}

void RankManager::GetTheAchiv(const std::string& id) {
    // The callback holds the log and its own copy of the id rather than this, so it does not
    // depend on the manager still existing.
    DebugLog* log = &game().log();
    game().gameServices().reportAchievement(id, 100.0, [log, id](bool ok) {
        if (ok) log->write("Получено достижение: " + id);
    });
}

void RankManager::AchivBut() {
    Game& g = game();
    g.gameServices().showAchievements();
    // The request is made in either case; the error notice is added when the player is offline or
    // not signed in.
    if (g.device().hasNetwork() && g.gameServices().signedIn()) return;
    notices(g).tell(text(g, "no_game_services"), Cue::Error);
}

std::string progressText(float fraction) {
    char buf[32];
    // Rounds to hundredths of a percent: 0.125 gives 1250, then 12.5, printed "12.50" and trimmed
    // to "12.5%". Trimming stops at the point, so 1.0 gives "100%" and not "1%".
    std::snprintf(buf, sizeof buf, "%.2f", std::round(fraction * 10000.0f) / 100.0f);
    std::string t = buf;
    // Shortest form: no trailing zeros, no bare decimal point.
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t + "%";
}

void RankManager::update() {
    const PreferenceStore& prefs = game().prefs();
    const int r = prefs.getInt(keys::Rank);
    float fill = 0;
    if (r != 0) {
        const float e = static_cast<float>(prefs.getInt(keys::Exp));
        // Rank r fills at 1000 * r experience, except rank 17, which fills at 100000. At rank 5,
        // 2500 experience gives 0.5, shown as "50%".
        fill = r == 17 ? e * 0.00001f : (0.001f / static_cast<float>(r)) * e;
    }
    // Experience can exceed a full bar, since Levels() takes one step at a time; the clamp keeps
    // bar and label within 100%.
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (Element* bar = progressim.get(); bar && bar->image) bar->image->fill = fill;
    process.setText(r == 0 ? std::string("0%") : progressText(fill));
    // Before a rank is stored the label still needs a name; the empty test avoids setting it again
    // every frame.
    if (r == 0 && rank.text().empty()) UpdateName();
}

bool RankManager::invoke(std::string_view op, std::string_view) {
    if (op == "AchivBut")
        AchivBut();
    else if (op == "Aut")
        Aut();
    else if (op == "NewPlayer")
        NewPlayer();
    else
        return false;
    return true;
}

void RankManager::UpdateName() {
    // A new account has no rank stored yet; its shield is the first rank's, and so is its name.
    const int r = std::max(1, game().prefs().getInt(keys::Rank));
    if (auto step = rankStep(r)) rank.setText(step->name);
}

}  // namespace caseroll
