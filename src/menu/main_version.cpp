// The version check at launch: the backend names the newest build, and an older build shows
// the panel that leads to the store page.
#include <charconv>
#include <optional>

#include "menu/main_menu.hpp"
#include "net/endpoints.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

namespace {

std::optional<long long> decimal(std::string_view text) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

Routine MainMenu::GetVer() {
    Game& g = game();
    auto req = g.http().post(endpoint::url(g.data().settings.backend, endpoint::Version), {});
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        co_return;
    }
    g.log().write("Login5 Сервер ответил: ", req->body);
    const auto newest = decimal(req->body);
    const auto current = decimal(g.device().appVersion());
    // Either text not being a build number says nothing about the build: leave the panel.
    if (!newest || !current) co_return;
    // Only a newer build on the backend makes this one outdated.
    noverspan.setShown(*newest > *current);
    // Update opens the store page; without one the panel says where to update instead.
    const bool store = !g.data().settings.storeLink.empty();
    ElementRef(g.scene().findByName("updatebutton")).setShown(store);
    ElementRef(g.scene().findByName("noverswhere")).setShown(!store);
}

void MainMenu::updatever() {
    game().device().openLink(game().data().settings.storeLink);
}

}  // namespace caseroll
