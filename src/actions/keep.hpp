#pragma once

#include <string>
#include <vector>

namespace caseroll {

class Game;

// An item kept by its picture's name: a kept drop, the bundle's item, one of Keep all.
struct KeptItem {
    std::string sprite;
    bool stattrack = false;
};

// Adds one entry per catalogue entry of each picture, valued double when StatTrack, then one
// save. A picture outside the catalogue adds nothing; the save still happens.
void keep(Game& game, const std::vector<KeptItem>& items);
void keep(Game& game, const KeptItem& item);
// What keep adds, without its save: for an action that saves the items with a change of its
// own. The caller renumbers the list after its save.
void addKept(Game& game, const std::vector<KeptItem>& items);

}  // namespace caseroll
