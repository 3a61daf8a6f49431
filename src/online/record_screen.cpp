/*
 * Connects the error, progress and conflict panels to RecordSync, which holds the record logic.
 * Signals from RecordSync set texts and show or hide panels, while the player's operations arrive
 * through invoke() and are passed straight on. No record state is kept here. awake() must run
 * before RecordSync signals anything, since the handlers are connected there.
 */
#include "online/record_screen.hpp"

#include "net/record_sync.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

void DBManager::declare(Binder& b) {
    b.ref("errorpan", errorpan);
    b.ref("progressbar", progressbar);
    b.optionalRef("errorreason", errorreason);
    b.optionalRef("conflictpan", conflictpan);
    b.optionalRef("conflicttext", conflicttext);
    b.optionalRef("conflictmine", conflictmine);
    b.optionalRef("conflicttheirs", conflicttheirs);
    b.optionalRef("conflictkept", conflictkept);
    b.optionalRef("keepminetext", keepminetext);
    b.optionalRef("keeptheirstext", keeptheirstext);
}

void DBManager::awake() {
    Game& g = game();
    g.slot<DBManager>().set(this);
    RecordSync& sync = recordSync(g);
    // RecordSync gets this controller as its host, and makeRoutine() below hands routine names
    // back to it.
    sync.host(*this);
    // Each handler captures this, so its connection is bound to lifetime() and should not outlast
    // the controller.
    sync.errorShown.connect(lifetime(), [this](bool shown) { errorpan.setShown(shown); });
    sync.progressShown.connect(lifetime(), [this](bool shown) { progressbar.setShown(shown); });
    sync.failureTold.connect(lifetime(),
                             [this](const std::string& line) { errorreason.setText(line); });
    sync.choiceShown.connect(lifetime(), [this](const RecordSync::Choice& c) {
        conflicttext.setText(c.question);
        conflictmine.setText(c.mine);
        conflicttheirs.setText(c.theirs);
        // Clears the reason a keepFailed signal may have left from an earlier choice, before the
        // panel is shown again.
        conflictkept.setText("");
        keepminetext.setText(c.keepMine);
        keeptheirstext.setText(c.keepTheirs);
        conflictpan.show();
    });
    sync.mineChanged.connect(lifetime(),
                             [this](const std::string& side) { conflictmine.setText(side); });
    // A failed choice only shows its reason; the panel stays open until choiceMade hides it, so
    // the player can choose again.
    sync.keepFailed.connect(lifetime(),
                            [this](const std::string& why) { conflictkept.setText(why); });
    sync.choiceMade.connect(lifetime(), [this] { conflictpan.hide(); });
}

void DBManager::Aut() {
    recordSync(game()).Aut();
}

void DBManager::Reconnect() {
    recordSync(game()).Reconnect();
}

void DBManager::KeepMine() {
    recordSync(game()).KeepMine();
}

void DBManager::KeepTheirs() {
    recordSync(game()).KeepTheirs();
}

// Maps operation names to methods and ignores the argument. An unknown name returns false, so a
// new button operation needs its own branch here.
bool DBManager::invoke(std::string_view op, std::string_view) {
    if (op == "Reconnect")
        Reconnect();
    else if (op == "Aut")
        Aut();
    else if (op == "KeepMine")
        KeepMine();
    else if (op == "KeepTheirs")
        KeepTheirs();
    else
        return false;
    return true;
}

std::optional<Routine> DBManager::makeRoutine(std::string_view name) {
    return recordSync(game()).makeRoutine(name);
}

}  // namespace caseroll
