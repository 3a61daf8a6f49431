#include "app/headless.hpp"

#include <nlohmann/json.hpp>

#include "cases/case_script.hpp"
#include "core/pref_keys.hpp"

namespace caseroll {

std::optional<Drop> rollToStop(Game& game, int k, float limitSeconds) {
    const float delta = kLogicStep;
    if (game.time().frameCount() == 0) game.frame(delta);
    CaseScript* cs = game.slots.cs.get();
    if (!cs) return std::nullopt;
    const int expBefore = game.prefs().getInt(keys::Exp);
    cs->beginRoll(k);
    for (float t = 0; t < limitSeconds && !cs->wasPlayedDrop; t += delta) game.frame(delta);
    return dropOnDisplay(game, expBefore);
}

std::optional<Drop> rollSeeded(Game& game, int k, const fair::Bytes32& serverSeed,
                               std::string_view clientSeed, std::uint64_t nonce) {
    if (game.time().frameCount() == 0) game.frame(kLogicStep);
    CaseScript* cs = game.slots.cs.get();
    if (!cs) return std::nullopt;
    cs->nextFair =
        CaseScript::FairRoll{fair::rollSeed(serverSeed, clientSeed, nonce), nonce,
                             std::string(clientSeed), fair::toHex(fair::commitment(serverSeed))};
    return rollToStop(game, k);
}

std::optional<Drop> dropOnDisplay(Game& game, int expBefore) {
    const CaseScript* cs = game.slots.cs.get();
    Element* cell = cs ? cs->hit2.get() : nullptr;
    if (!cs || !cs->wasPlayedDrop || !cell) return std::nullopt;
    Drop d;
    d.caseNumber = cs->currentCase;
    d.name = cs->nametemp;
    d.sprite = cell->image ? cell->image->picture.name : "";
    d.rarity = cell->tag();
    d.stattrack = cell->childCount() > 0;
    d.sellcost = cs->sellcost;
    d.exp = game.prefs().getInt(keys::Exp) - expBefore;
    return d;
}

std::string dropJson(const Drop& d) {
    nlohmann::ordered_json j;
    j["case"] = d.caseNumber;
    j["name"] = d.name;
    j["sprite"] = d.sprite;
    j["rarity"] = d.rarity;
    j["stattrack"] = d.stattrack;
    j["sellcost"] = d.sellcost;
    j["exp"] = d.exp;
    return j.dump();
}

}  // namespace caseroll
