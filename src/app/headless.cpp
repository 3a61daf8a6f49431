/*
 * Produces a drop or a contract result without a window, either by running a built Game until the
 * strip stops or by computing it from a roll seed and the rules alone. Both ways to a case drop
 * fill the same Drop, so their JSON has the same shape. Whatever cannot be decided comes back as
 * an empty optional, not as an error text.
 */
#include "app/headless.hpp"

#include <nlohmann/json.hpp>

#include "cases/case_script.hpp"
#include "rules/cell_odds.hpp"
#include "rules/contract_table.hpp"
#include "rules/drop.hpp"
#include "rules/experience.hpp"
#include "rules/fair_draw.hpp"
#include "rules/item_value.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {

std::optional<Drop> rollToStop(Game& game, int k, float limitSeconds) {
    const float delta = kLogicStep;
    // buildGame runs no frame, so a fresh game gets its first one before the roll begins.
    if (game.time().frameCount() == 0) game.frame(delta);
    CaseScript* cs = game.slot<CaseScript>().get();
    if (!cs) return std::nullopt;
    // Read before beginRoll, so that experience granted during this roll counts as gained.
    const int expBefore = game.prefs().getInt(keys::Exp);
    cs->beginRoll(k);
    // The limit counts game time in logic steps, not real seconds. When it runs out, dropOnDisplay
    // finds no presented drop and returns nothing.
    for (float t = 0; t < limitSeconds && !cs->wasPlayedDrop; t += delta) game.frame(delta);
    return dropOnDisplay(game, expBefore);
}

std::optional<Drop> rollSeeded(Game& game, int k, const fair::Bytes32& serverSeed,
                               std::string_view clientSeed, std::uint64_t nonce) {
    if (game.time().frameCount() == 0) game.frame(kLogicStep);
    CaseScript* cs = game.slot<CaseScript>().get();
    if (!cs) return std::nullopt;
    // Set before rollToStop, which begins the roll. The server seed goes in only as its
    // commitment.
    cs->nextFair =
        CaseScript::FairRoll{fair::rollSeed(serverSeed, clientSeed, nonce), nonce,
                             std::string(clientSeed), fair::toHex(fair::commitment(serverSeed))};
    return rollToStop(game, k);
}

std::optional<Drop> drawSeeded(const Rulebook& data, int k, const fair::Bytes32& serverSeed,
                               std::string_view clientSeed, std::uint64_t nonce) {
    if (!cellodds::rolledCase(k)) return std::nullopt;
    const CellDraw draw = dropDraw(fair::rollSeed(serverSeed, clientSeed, nonce), k);
    const CaseData* c = nullptr;
    // Found by its number, not its position, so the order of the cases in the data does not
    // matter.
    for (const CaseData& each : data.cases)
        if (each.number == k) c = &each;
    if (!c) return std::nullopt;
    const std::optional<DrawnItem> item = drawnItem(c->pools, draw);
    if (!item) return std::nullopt;
    const PendingOpening o = openingOf(data.catalogue, k, *item);
    Drop d;
    d.caseNumber = k;
    d.sprite = o.sprite;
    d.rarity = o.rarity;
    d.stattrack = o.stattrack;
    d.name = o.name;
    d.sellcost = o.sellcost;
    // There are no preferences to compare here, so the experience comes from the rule for the
    // rarity.
    d.exp = experienceFor(ExpAction::Roll, d.rarity);
    return d;
}

std::optional<Drop> dropOnDisplay(Game& game, int expBefore) {
    const CaseScript* cs = game.slot<CaseScript>().get();
    if (!cs || !cs->wasPlayedDrop || !cs->drop()) return std::nullopt;
    const PendingOpening& o = *cs->drop();
    Drop d;
    d.caseNumber = cs->currentCase;
    d.name = cs->nametemp;
    d.sprite = o.sprite;
    d.rarity = o.rarity;
    d.stattrack = o.stattrack;
    d.sellcost = cs->sellcost;
    // With 100 experience before the roll and 115 now, this gives 15.
    d.exp = game.prefs().getInt(keys::Exp) - expBefore;
    return d;
}

std::string dropJson(const Drop& d) {
    // ordered_json keeps the keys in the order they are added, and dump without an indent puts
    // them on one line.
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

std::optional<ContractDrop> contractSeeded(const GameData& data, std::string_view column,
                                           const fair::Bytes32& serverSeed,
                                           std::string_view clientSeed, std::uint64_t nonce) {
    const auto kind = parseContractColumn(column);
    if (!kind) return std::nullopt;
    const auto& [rarity, stattrack] = *kind;
    const fair::Bytes32 roll = fair::rollSeed(serverSeed, clientSeed, nonce);
    const auto result = drawContract(data.contract, rarity, stattrack, roll);
    if (!result) return std::nullopt;
    ContractDrop d;
    // Written back from the parsed kind, so the output carries the table's spelling of the column.
    d.column = contractColumn(rarity, stattrack);
    // A new stream over the same roll repeats the draw to report its row. It must stay in step
    // with how drawContract draws, or index and item would disagree.
    d.index = fair::Stream(roll).below(contractDrawRange(data.contract, rarity, stattrack));
    d.stattrack = result->stattrack;
    const Knifes* entry = catalogueById(data.catalogue, result->catalogueId);
    if (!entry) return std::nullopt;
    d.name = entry->weapName;
    d.sprite = entry->SpriteName;
    d.rarity = entry->type;
    d.value = itemValue(entry->knifePrice, d.stattrack);
    return d;
}

std::string contractJson(const ContractDrop& d) {
    nlohmann::ordered_json j;
    j["contract"] = d.column;
    j["index"] = d.index;
    j["name"] = d.name;
    j["sprite"] = d.sprite;
    j["rarity"] = d.rarity;
    j["stattrack"] = d.stattrack;
    j["value"] = d.value;
    return j.dump();
}

}  // namespace caseroll
