#include "contract/contract_manager.hpp"

#include <string>
#include <utility>
#include <vector>

#include "actions/trade.hpp"
#include "contract/contract_odds.hpp"
#include "core/save_load.hpp"
#include "inventory/holder_item.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/save_weapon.hpp"
#include "net/history.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/contract_table.hpp"
#include "rules/item_value.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::size_t kContractSize = 10;

const HolderItem* cardOf(const Element& e) {
    return e.component<HolderItem>();
}

bool isCard(const Element& e) {
    return !e.removalPending() && cardOf(e) != nullptr;
}

// Cards in the order of the inventory list: after every rebuild a card's number is its place.
bool listOrder(const Element& a, const Element& b) {
    const HolderItem* x = cardOf(a);
    const HolderItem* y = cardOf(b);
    if (!x || !y) return x != nullptr;
    return x->itemID < y->itemID;
}

}  // namespace

void ContractManager::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"weaplist", &weaplist},
                              {"contractlist", &contractlist},
                              {"Content", &Content},
                              {"weapcontent", &weapcontent},
                              {"back", &back},
                              {"obmen", &obmen},
                              {"contractdrop", &contractdrop},
                              {"dropim", &dropim},
                              {"upsmoke", &upsmoke},
                              {"downsmoke", &downsmoke},
                              {"blockimage", &blockimage},
                              {"inventorypan", &inventorypan},
                              {"InvAct", &InvAct},
                              {"CaseAct", &CaseAct},
                              {"ContrAct", &ContrAct},
                              {"ShopAct", &ShopAct}})
        b.ref(field, *ref);
    b.optionalRef("dropname", dropname);
    b.optionalRef("contractrarity", contractrarity);
    b.optionalRef("contractwaittext", contractwaittext);
    b.optionalRef("contracthint", contracthint);
    b.optionalRef("contractrule", contractrule);
    b.optionalRef("contractdropvalue", contractdropvalue);
    b.picture("Active", Active);
    b.picture("Noactive", Noactive);
}

void ContractManager::start() {
    game().slot<ContractManager>().set(this);
    obmen.hide();
    auto writeTexts = [this] {
        contractwaittext.setText(text(game(), msg::FairWaiting));
        contractrule.setText(text(game(), msg::ContractRule));
    };
    writeTexts();
    languageSwitch(game()).changed.connect(lifetime(), writeTexts);
    contractwaittext.hide();
    blockimage.hide();
    contractdrop.hide();
    weapcontent.show();
    contractlist.show();
    back.show();
    // The contract sub-tab opens on the selection list.
    shell(game()).contractTabShown.connect(lifetime(), [this] { viewWeap(); });
    shell(game()).contractLeft.connect(lifetime(), [this] { BackParent(); });
}

void ContractManager::update() {
    if (seedWait_) waitForSeed();
    showExchange();
}

bool ContractManager::invoke(std::string_view op, std::string_view) {
    using Op = void (ContractManager::*)();
    static constexpr std::pair<std::string_view, Op> ops[] = {
        {"OtherTrash", &ContractManager::OtherTrash},
        {"viewWeap", &ContractManager::viewWeap},
        {"viewAllAgain", &ContractManager::viewAllAgain},
        {"GoObmen", &ContractManager::GoObmen},
        {"BackInv", &ContractManager::BackInv},
        {"BackParent", &ContractManager::BackParent},
        {"Advert", &ContractManager::Advert}};
    for (const auto& [name, fn] : ops)
        if (name == op) {
            (this->*fn)();
            return true;
        }
    return false;
}

std::size_t ContractManager::contractCount() const {
    const Element* list = contractlist.get();
    if (!list) return 0;
    std::size_t n = 0;
    for (const auto& c : list->children()) n += isCard(*c);
    return n;
}

void ContractManager::showExchange() {
    obmen.setShown(!seedWait_ && contractCount() == kContractSize);
    contractwaittext.setShown(seedWait_.has_value());
    showHint();
    if (ContractOdds* odds = element().component<ContractOdds>()) odds->refresh();
}

// An empty selection list says why it is empty and what brings items back.
void ContractManager::showHint() {
    // The hint lies inside the contract panel: while that is away, counting every card of the
    // inventory each frame would be work no one sees.
    if (!element().shownInHierarchy()) return;
    const Element* list = weaplist.get();
    const Element* home = Content.get();
    if (!list || !home) return;
    auto cardsIn = [](const Element& e, bool redToo) {
        std::size_t n = 0;
        for (const auto& c : e.children()) n += isCard(*c) && (redToo || c->tag() != "red");
        return n;
    };
    if (cardsIn(*list, true) > 0 || contractdrop.shown()) {
        contracthint.hide();
        return;
    }
    std::string_view key = msg::ContractHintNone;
    if (contractCount() > 0)
        key = msg::ContractHintOnly;
    else if (cardsIn(*home, false) > 0)
        key = msg::ContractHintShowAll;
    contracthint.setText(text(game(), key));
    contracthint.show();
}

void ContractManager::OtherTrash() {
    weapcontent.show();
    contractlist.show();
    back.show();
}

void ContractManager::viewWeap() {
    OtherTrash();
    Element* to = weaplist.get();
    Element* from = Content.get();
    if (!to || !from) return;
    // Every card but the red ones comes to the selection list in list order, the picked ones
    // too.
    auto notRed = [](const Element& e) { return isCard(e) && e.tag() != "red"; };
    SaveWeapon* inv = game().slot<SaveWeapon>().get();
    if (inv) inv->showEvery();
    game().scene().mergeChildrenIf(*from, *to, notRed, listOrder);
    if (Element* chosen = contractlist.get())
        game().scene().mergeChildrenIf(*chosen, *to, notRed, listOrder);
    if (inv)
        for (const ElementRef& ref : inv->itemHolderList) ref.show();
    showExchange();
}

void ContractManager::viewAllAgain() {
    viewWeap();
}

void ContractManager::pick(HolderItem& card) {
    Element& e = card.element();
    Element* list = weaplist.get();
    Element* chosen = contractlist.get();
    Element* home = Content.get();
    if (!list || !chosen || !home || seedWait_) return;
    Scene& scene = game().scene();
    if (e.parent() == list) {
        const std::string tag = e.tag();
        const bool stat = card.stattrack;
        auto differs = [&](const Element& c) {
            const HolderItem* h = cardOf(c);
            return h && (c.tag() != tag || h->stattrack != stat);
        };
        scene.mergeChildrenIf(*list, *home, differs, listOrder);
        scene.mergeChildrenIf(*chosen, *home, differs, listOrder);
        if (contractCount() < kContractSize) scene.setParent(e, *chosen);
    } else if (e.parent() == chosen) {
        // Back to its place in the selection list.
        int at = -1;
        for (std::size_t i = 0; i < list->childCount(); ++i)
            if (listOrder(e, *list->child(i))) {
                at = static_cast<int>(i);
                break;
            }
        scene.setParent(e, *list, at);
    }
    showExchange();
}

void ContractManager::backInOrder() {
    Element* home = Content.get();
    if (!home) return;
    for (const ElementRef& list : {weaplist, contractlist})
        if (Element* from = list.get())
            game().scene().mergeChildrenIf(*from, *home, isCard, listOrder);
}

void ContractManager::allBack() {
    backInOrder();
    showExchange();
}

std::vector<Element*> ContractManager::chosenCards() const {
    std::vector<Element*> out;
    if (const Element* chosen = contractlist.get())
        for (const auto& c : chosen->children())
            if (isCard(*c)) out.push_back(c.get());
    return out;
}

void ContractManager::GoObmen() {
    Game& g = game();
    // The exchange control exists only with ten cards in place.
    if (seedWait_ || chosenCards().size() != kContractSize) return;
    if (auto seeds = SeedRequest::start(g, 1)) {
        // Nothing is traded until the seed is here or the wait is over, so a quit meanwhile
        // loses nothing.
        seedWait_ = std::move(seeds);
        showExchange();
        return;
    }
    exchange(std::nullopt);
}

void ContractManager::waitForSeed() {
    auto rolls = seedWait_->poll(game(), "this contract draws locally and is not verifiable");
    if (!rolls) return;
    seedWait_.reset();
    std::optional<FairRoll> roll;
    if (!rolls->empty()) roll = std::move(rolls->front());
    exchange(roll);
}

void ContractManager::exchange(const std::optional<FairRoll>& roll) {
    Game& g = game();
    SaveWeapon* inv = g.slot<SaveWeapon>().get();
    Element* home = Content.get();
    const std::vector<Element*> ten = chosenCards();
    if (!inv || !home || ten.size() != kContractSize) {
        // The panel was left during the wait and the ten went back to the inventory.
        if (roll) g.log().write("fair: the contract's roll seed went unused");
        return;
    }
    const HolderItem* first = cardOf(*ten.front());
    const std::string rarity = ten.front()->tag();
    const bool stattrack = first->stattrack;
    const auto result = roll ? drawContract(g.data().contract, rarity, stattrack, roll->rollSeed)
                             : drawContract(g.data().contract, rarity, stattrack, g.random());
    if (!result) return;
    Scene& scene = g.scene();
    if (Element* list = weaplist.get()) scene.mergeChildrenIf(*list, *home, isCard, listOrder);
    std::vector<std::size_t> given;
    for (Element* card : ten)
        if (const int place = cardOf(*card)->itemID; place >= 0)
            given.push_back(static_cast<std::size_t>(place));
    std::optional<FairTag> tag;
    if (roll) tag = roll->tag(contractColumn(rarity, stattrack));
    // The trade takes the ten cards away with their items.
    if (const auto item = trade(g, given, result->catalogueId, result->stattrack, std::move(tag))) {
        if (inv) inv->itemStatTrack.setText(item->stattrack ? "StatTrack*" : "");
        showResult(*item);
    }
    contractdrop.show();
    // The blocker covers the lists but not the result panel.
    if (Element* block = blockimage.get(); block && contractdrop) {
        scene.setParent(*block, element());
        scene.setParent(*contractdrop, element());
        block->show();
    }
    notices(g).play(Cue::Contract);
    Advert();
    showExchange();
}

void ContractManager::showResult(const InvWeapon& item) {
    const SaveWeapon* inv = game().slot<SaveWeapon>().get();
    if (!inv) return;
    const Art& pictures = art(game());
    const Knifes* entry = catalogueBySprite(game().data().catalogue, item.SpriteName);
    const int id = entry ? entry->knifeID : -1;
    // An item without large art shows its own small picture, never the previous result's.
    if (auto large = largeById(pictures.large, id, item.SpriteName))
        dropim.setPicture(*large);
    else if (const auto* small = inv->picturesNamed(item.SpriteName))
        dropim.setPicture(small->back());
    if (item.type != "simple")
        if (auto glow = glowFor(pictures.smokes, item.type)) {
            downsmoke.setPicture(glow->down);
            upsmoke.setPicture(glow->up);
        }
    dropname.setText(item.weapName);
    const int value = entry ? itemValue(entry->knifePrice, item.stattrack) : item.knifePrice;
    contractdropvalue.setText(text(game(), msg::ItemValue) + std::to_string(value) + ", " +
                              text(game(), msg::SellsFor) + std::to_string(saleValue(value)));
    showRarity(game(), contractrarity, item.type);
}

void ContractManager::closeViews() {
    inventorypan.show();
    if (Element* panel = inventorypan.get()) panel->setScale({1, 1, 1});
    for (const auto& e : {weapcontent, contractlist, contractdrop, blockimage, obmen, back})
        e.hide();
}

void ContractManager::inventoryMarks() {
    InvAct.setPicture(Active);
    for (const auto& mark : {CaseAct, ContrAct, ShopAct}) mark.setPicture(Noactive);
}

void ContractManager::BackInv() {
    closeViews();
    inventoryMarks();
    backInOrder();
    Game& g = game();
    if (SaveWeapon* inv = g.slot<SaveWeapon>().get()) inv->ViewAll();
    element().hide();
}

void ContractManager::BackParent() {
    allBack();
    // The inventory shows its page again rather than a card for every item.
    if (InventoryManager* pages = game().slot<InventoryManager>().get()) pages->ChangePage();
    inventoryMarks();
    closeViews();
    if (element().shown()) {
        inventorypan.show();
        element().hide();
    }
}

void ContractManager::Advert() {
    notices(game()).adMoment();
    shell(game()).rewardsDue.emit();
}

}  // namespace caseroll
