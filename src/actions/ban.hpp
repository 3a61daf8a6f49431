#pragma once

namespace caseroll {

class Game;

// Bans the player: the ban screen is told, the ban is stored, then one save.
void ban(Game& game);

// The ban without its save, for an action that saves once when it ends.
void markBanned(Game& game);

}  // namespace caseroll
