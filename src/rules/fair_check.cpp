/*
 * Repeats a recorded draw from its seeds and reports the item it gives, along with whether the
 * revealed seed matches its commitment. Both kinds of entry share the roll seed: an opening turns
 * it into a cell draw and a pool picture, a contract into a row of the contract table. The
 * catalogue then supplies the name, and for a contract the sprite and rarity too.
 */
#include "rules/fair_check.hpp"

#include "rules/contract_table.hpp"
#include "rules/fair_draw.hpp"

namespace caseroll {

namespace {

// The pointer reaches into data, so it is good only while data lives unchanged.
const std::vector<std::string>* poolOf(const Rulebook& data, int caseNumber, int cls) {
    for (const CaseData& c : data.cases)
        if (c.number == caseNumber) return &rolledPool(c.pools, cls);
    return nullptr;
}

}  // namespace

std::optional<Recomputed> recomputeDraw(const Rulebook& data, std::string_view kind, int caseNumber,
                                        std::string_view column, std::string_view serverSeedHex,
                                        std::string_view seedHashHex, std::string_view clientSeed,
                                        std::uint64_t nonce) {
    const auto serverSeed = fair::fromHex(serverSeedHex);
    const auto seedHash = fair::fromHex(seedHashHex);
    if (!serverSeed || !fair::validClientSeed(clientSeed)) return std::nullopt;
    const fair::Bytes32 roll = fair::rollSeed(*serverSeed, clientSeed, nonce);
    Recomputed out;
    // A malformed or different hash only leaves this false; the draw is still recomputed and
    // returned.
    out.commitmentHolds = seedHash && fair::commitment(*serverSeed) == *seedHash;
    if (kind == "open") {
        // This comes before dropDraw, which uses the case number as an array index without
        // checking it.
        if (!cellodds::rolledCase(caseNumber)) return std::nullopt;
        const CellDraw d = dropDraw(roll, caseNumber);
        const int cls = cellodds::classOfDraw(d.a);
        const std::vector<std::string>* pool = poolOf(data, caseNumber, cls);
        if (!pool || static_cast<std::size_t>(d.k) >= pool->size()) return std::nullopt;
        out.sprite = (*pool)[static_cast<std::size_t>(d.k)];
        out.rarity = std::string(cellodds::kClasses[static_cast<std::size_t>(cls)].rarity);
        if (const Knifes* entry = catalogueBySprite(data.catalogue, out.sprite))
            out.name = entry->weapName;
        return out;
    }
    if (kind == "contract") {
        const auto items = parseContractColumn(column);
        if (!items) return std::nullopt;
        const auto row = drawContract(data.contract, items->first, items->second, roll);
        if (!row) return std::nullopt;
        // An id missing from the catalogue still gives a result, with its three strings empty.
        if (const Knifes* k = catalogueById(data.catalogue, row->catalogueId)) {
            out.sprite = k->SpriteName;
            out.name = k->weapName;
            out.rarity = k->type;
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace caseroll
