/*
 * Holds the end of a hosted game back while saves are still on their way. It has the sync send at
 * once, shows the saving panel and runs the caller's frames until the sync stops saving or the
 * time limit passes.
 */
#include "app/quit_wait.hpp"

#include <chrono>

#include "net/record_sync.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/text.hpp"

namespace caseroll {

bool waitForSaves(Game& game, const std::function<void()>& frame) {
    RecordSync& sync = recordSync(game);
    if (!sync.hosted()) return true;
    // A record waiting for the retry's pause goes now: the pause would outlast the quit.
    sync.sendNowForQuit();
    if (!sync.saving()) return !sync.unacknowledged();
    Element* panel = game.scene().findByName("savingpan");
    if (Element* label = game.scene().findByName("savingtext"); label && label->label)
        label->label->text = text(game, msg::Saving);
    if (panel) panel->setShown(true);
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(game.data().settings.quitWaitSeconds));
    while (sync.saving() && Clock::now() < deadline) frame();
    if (panel) panel->setShown(false);
    // The loop also ends at the deadline, and a save that is over need not have been acknowledged,
    // so both are asked again.
    const bool all = !sync.saving() && !sync.unacknowledged();
    game.log().write(all ? "quit: the server has every record"
                         : "quit: the newest record stays in the outbox for the next launch");
    return all;
}

}  // namespace caseroll
