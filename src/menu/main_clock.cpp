// The main menu's clocks: the countdown to the next free opening by rewarded video, and the
// twelve-hour pass judged against the backend's clock.
#include <string>

#include "menu/main_menu.hpp"
#include "net/server_clock.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// The stored stamp is kept as the server sent it; a trailing line break is not part of it.
std::optional<DateTime> readServerTime(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return DateTime::parse(text);
}

}  // namespace

void MainMenu::restartCountdown() {
    timerEnd = game().clock().now() + TimeSpan::fromSeconds(timer);
    timer = 90;
}

void MainMenu::TimerGo() {
    timerEnd = game().clock().now() + TimeSpan::fromSeconds(timer);
}

void MainMenu::TempTime() {
    Game& g = game();
    g.prefs().setString(keys::LastRewardAd, g.clock().now().toText());
    restartCountdown();
    rewardbut1.hide();
    rewardbut2.hide();
}

void MainMenu::showTimerText(const std::string& text) {
    timeto1.setText(text);
    timeto2.setText(text);
}

void MainMenu::update() {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    if (prefs.getInt(keys::GoToTimer) != 1) return;
    if (prefs.getInt(keys::precache) == 1) {
        // A ready video shows the controls whatever the countdown says, and the labels say it
        // is ready instead of keeping the last time they showed.
        rewardbut1.show();
        rewardbut2.show();
        showTimerText(text(g, msg::VideoReady));
        return;
    }
    const TimeSpan remaining = timerEnd - g.clock().now();
    const double left = remaining.totalSeconds();
    // One readiness test per countdown, 20 seconds after its restart.
    if (left <= 70.0 && prefs.getInt(keys::cache2) != 1) {
        if (g.advertising().rewardedVideoAvailable()) prefs.setInt(keys::precache, 1);
        prefs.setInt(keys::cache2, 1);
    }
    if (left <= 0.0 && prefs.getInt(keys::cache2) == 1 && prefs.getInt(keys::precache) == 1) {
        rewardbut1.show();
        rewardbut2.show();
        showTimerText(text(g, msg::VideoReady));
    } else if (left <= 0.0 && prefs.getInt(keys::precache) != 1) {
        showTimerText(text(g, msg::WaitVideo));
    }
    if (left > 0.0)
        showTimerText(freeTimerText(g.data().messages, prefs, g.device(), remaining.minutes(),
                                    remaining.seconds()));
}

void MainMenu::passOn() {
    for (const auto& e : twelveoff) e.hide();
    for (const auto& e : twelveon) e.show();
    rewardbut1.hide();
    rewardbut2.hide();
}

void MainMenu::passOff() {
    game().prefs().setInt(keys::Free, 0);
    for (const auto& e : twelveoff) e.show();
    for (const auto& e : twelveon) e.hide();
}

Routine MainMenu::CheckOnline() {
    Game& g = game();
    auto req = requestServerTime(g);
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        co_return;
    }
    g.prefs().setString(keys::BuyMoment, req->body);
    playerState(g).save();
}

Routine MainMenu::Sravn() {
    Game& g = game();
    auto req = requestServerTime(g);
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        co_return;
    }
    const std::string stamp = g.prefs().getString(keys::BuyMoment);
    if (stamp.empty()) {
        passOff();
        co_return;
    }
    const auto server = readServerTime(req->body);
    const auto bought = readServerTime(stamp);
    if (!server || !bought) co_return;
    const TimeSpan span = *server - *bought;
    // Whole hours only: 11 h 59 min still holds, and a server clock behind the stamp too.
    int hours = span.hours();
    if (span.days() >= 1) hours += 24 * span.days();
    if (hours > 11)
        passOff();
    else
        passOn();
}

}  // namespace caseroll
