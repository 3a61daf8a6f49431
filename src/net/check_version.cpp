#include "net/check_version.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

void CheckVersion::declare(Binder& b) {
    // The store page unless the layout names another.
    URLStore = game().data().settings.storeLink;
    b.value("URLVersionControl", URLVersionControl);
    b.value("URLStore", URLStore);
    b.value("CURRENT_VERSION", CURRENT_VERSION);
    b.event("onVersionUpdated", onVersionUpdated);
    b.event("onVersionOutdated", onVersionOutdated);
}

void CheckVersion::start() {
    startRoutine("GetVersionControl");
}

Routine CheckVersion::GetVersionControl() {
    Game& g = game();
    if (URLVersionControl.empty()) {
        // Nothing to ask; a request without an address could only fail.
        g.log().write("CheckVersion: no version address is set");
        co_return;
    }
    auto req = g.http().get(URLVersionControl);
    co_await waitDone(req);
    // A network failure and an HTTP error status both end with an error text.
    if (!req->ok()) {
        g.log().write(req->error);
        co_return;
    }
    // Compared exactly: a trailing line break makes the texts differ.
    if (CURRENT_VERSION != req->body) {
        onVersionOutdated.raise(g, &element());
        g.log().write("<color=red>There is an updated version.: </Color>", req->body);
    } else {
        onVersionUpdated.raise(g, &element());
        g.log().write("<color=yellow>You have the updated version!: </Color>", req->body);
    }
}

void CheckVersion::QuitApplication() {
    game().device().quitApplication();
}

void CheckVersion::Store() {
    game().device().openLink(URLStore);
}

bool CheckVersion::invoke(std::string_view op, std::string_view) {
    if (op == "QuitApplication")
        QuitApplication();
    else if (op == "Store")
        Store();
    else
        return false;
    return true;
}

std::optional<Routine> CheckVersion::makeRoutine(std::string_view name) {
    if (name == "GetVersionControl") return GetVersionControl();
    return std::nullopt;
}

}  // namespace caseroll
