#include "app/quit_wait.hpp"

#include <chrono>

#include "online/db_manager.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/text.hpp"

namespace caseroll {

bool waitForSaves(Game& game, const std::function<void()>& frame) {
    DBManager* db = game.slot<DBManager>().get();
    if (!db) return true;
    // A record waiting for the retry's pause goes now: the pause would outlast the quit.
    db->sendNowForQuit();
    if (!db->saving()) return !db->unacknowledged();
    Element* panel = game.scene().findByName("savingpan");
    if (Element* label = game.scene().findByName("savingtext"); label && label->label)
        label->label->text = text(game, msg::Saving);
    if (panel) panel->setShown(true);
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(game.data().settings.quitWaitSeconds));
    while (db->saving() && Clock::now() < deadline) frame();
    if (panel) panel->setShown(false);
    const bool all = !db->saving() && !db->unacknowledged();
    game.log().write(all ? "quit: the server has every record"
                         : "quit: the newest record stays in the outbox for the next launch");
    return all;
}

}  // namespace caseroll
