/*
 * Runs the contract panel, where ten picked items are traded for one drawn item. The picks live in
 * the shared ContractPick, whose changed signal leads to refreshLists(), which redraws both card
 * lists, the exchange control and the hint. GoObmen() either trades at once with a local draw or
 * stores a seed request in seedWait_; update() then polls it, and exchange() runs when the wait
 * ends.
 */
#include "contract/contract_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actions/trade.hpp"
#include "contract/contract_odds.hpp"
#include "net/history.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "platform/scene/grid.hpp"
#include "rules/contract_table.hpp"
#include "rules/item_value.hpp"
#include "state/art.hpp"
#include "state/contract_pick.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/owned_items.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::size_t kContractSize = ContractPick::kSize;

}  // namespace

void ContractManager::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"weaplist", &weaplist},
                              {"contractlist", &contractlist},
                              {"Content", &Content},
                              {"weapcontent", &weapcontent},
                              {"back", &back},
                              {"obmen", &obmen},
                              {"cardTemplate", &cardTemplate},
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
    b.optionalRef("itemStatTrack", itemStatTrack);
    b.optionalRef("contractwaittext", contractwaittext);
    b.optionalRef("contracthint", contracthint);
    b.optionalRef("contractrule", contractrule);
    b.optionalRef("contractdropvalue", contractdropvalue);
    b.picture("Active", Active);
    b.picture("Noactive", Noactive);
}

void ContractManager::awake() {
    // Picking, showing all and clearing act on ContractPick alone; the redraw comes through this
    // signal, so those methods don't call refreshLists() themselves.
    contractPick(game()).changed.connect(lifetime(), [this] { refreshLists(); });
    if (const Element* list = weaplist.get()) {
        // The starting position and height are kept as the base for scrolling: firstRowInView()
        // measures how far the list has moved from listTop_, and refreshLists() never makes the
        // list shorter than listHeight_.
        listTop_ = list->rect().pos.y;
        listHeight_ = list->rect().size.y;
    }
}

void ContractManager::start() {
    game().slot<ContractManager>().set(this);
    pictures_.emplace(art(game()));
    obmen.hide();
    auto writeTexts = [this] {
        contractwaittext.setText(text(game(), msg::FairWaiting));
        contractrule.setText(text(game(), msg::ContractRule));
    };
    writeTexts();
    languageSwitch(game()).changed.connect(lifetime(), [this, writeTexts] {
        writeTexts();
        refreshLists();
    });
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
    // Polled first, so a wait that ends in this frame is already gone when the exchange control
    // and the waiting text are set below.
    if (seedWait_) waitForSeed();
    // A scrolled list gets the cards of the rows that came into view.
    if (element().shownInHierarchy() && firstRowInView() != firstRow_) refreshLists();
    obmen.setShown(!seedWait_ && contractCount() == kContractSize);
    contractwaittext.setShown(seedWait_.has_value());
}

bool ContractManager::invoke(std::string_view op, std::string_view arg) {
    if (op == "pickCard") {
        std::size_t place = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), place);
        // The whole argument has to be a number: "12" picks place 12, while "12a", "-1" and an
        // empty argument return false and pick nothing.
        if (ec != std::errc() || end != arg.data() + arg.size()) return false;
        pickCard(place);
        return true;
    }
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
    return contractPick(game()).chosen().size();
}

// Scrolling down lowers the list's y, so the distance from listTop_, brought to list units and
// less the padding, tells how many rows have passed. With listTop_ 0, y -250, scale 1, padding 10
// and rows of 100, that is 240 / 100, cut to row 2. A zero scale counts as 1 to avoid dividing by
// zero.
std::size_t ContractManager::firstRowInView() const {
    const Element* list = weaplist.get();
    if (!list) return 0;
    const float scale = list->scale().y != 0 ? list->scale().y : 1;
    const float row = rowHeightOf(*list);
    const float scrolled = (listTop_ - list->rect().pos.y) / scale - gridOf(*list).padding;
    if (scrolled <= 0 || row <= 0) return 0;
    return static_cast<std::size_t>(scrolled / row);
}

std::size_t ContractManager::cardsInView() const {
    const Element* list = weaplist.get();
    const Element* view = list ? list->parent() : nullptr;
    if (!list || !view) return 0;
    const float scale = list->scale().y != 0 ? list->scale().y : 1;
    const float row = rowHeightOf(*list);
    const auto rows =
        row > 0 ? static_cast<std::size_t>(std::ceil(view->rect().size.y / scale / row)) : 0;
    // One row more than fits, because a scrolled view can show part of a row at both ends: a view
    // of 450 with rows of 100 gives 5 + 1 rows, or 30 cards in 5 columns.
    return (rows + 1) * columnsOf(*list);
}

void ContractManager::refreshLists() {
    Game& g = game();
    const ContractPick& pick = contractPick(g);
    const std::vector<std::size_t>& selection = pick.selection();
    if (Element* list = weaplist.get()) {
        const std::size_t columns = columnsOf(*list);
        // Rounds up, so a part-filled last row counts: 23 cards in 5 columns give 27 / 5 = 5 rows.
        const std::size_t rows = (selection.size() + columns - 1) / columns;
        const float rowHeight = rowHeightOf(*list);
        RectSpec r = list->rect();
        // A list scrolled past its last row, which picks made shorter, starts again at the top.
        if (firstRowInView() >= std::max<std::size_t>(rows, 1)) r.pos.y = listTop_;
        // The list is as tall as all its rows, so it scrolls as far as they reach.
        r.size.y =
            std::max(listHeight_, 2 * gridOf(*list).padding + static_cast<float>(rows) * rowHeight);
        if (r.size.y != list->rect().size.y || r.pos.y != list->rect().pos.y) list->setRect(r);
        // Read after setRect(), since a return to the top changes which row is first. update()
        // compares against this value to notice scrolling.
        firstRow_ = firstRowInView();
        // Held to the list's size because the subtraction below is unsigned and would wrap if the
        // first row lay past the last card.
        const std::size_t from = std::min(firstRow_ * columns, selection.size());
        const std::size_t count = std::min(selection.size() - from, cardsInView());
        // The selection list has cards just for the rows in view, and the offset moves them down
        // by the skipped rows: first row 2 with rows of 100 and 5 columns starts at entry 10,
        // shifted by 200.
        fillCards(listCards_, *list, selection, from, count,
                  static_cast<float>(firstRow_) * rowHeight);
    }
    if (Element* list = contractlist.get())
        fillCards(chosenCards_, *list, pick.chosen(), 0, pick.chosen().size(), 0);
    showExchange();
}

// Brings `cards` to `count` cards and shows on them the items whose places start at places[from].
// Existing cards are reused, surplus ones leave the scene from the end, and new ones are made from
// the template. The caller must keep from + count within `places`, as the loop doesn't check it.
void ContractManager::fillCards(std::vector<ElementRef>& cards, Element& list,
                                const std::vector<std::size_t>& places, std::size_t from,
                                std::size_t count, float offset) {
    Game& g = game();
    const OwnedItems& items = playerState(g).items();
    while (cards.size() > count) {
        if (Element* e = cards.back().get()) g.scene().remove(*e);
        cards.pop_back();
    }
    const Element* tmpl = cardTemplate.get();
    while (cards.size() < count && tmpl) {
        Element& card = g.scene().instantiate(*tmpl, list);
        // Scripts press an item card by this one name, in the inventory and here alike.
        card.setName("invcard(Clone)");
        cards.emplace_back(&card);
    }
    for (std::size_t k = 0; k < cards.size(); ++k) {
        Element* card = cards[k].get();
        const std::size_t place = places[from + k];
        if (!card || place >= items.size()) continue;
        const InvWeapon& item = items[place];
        card->setTag(item.type);
        // The card carries its item's inventory place, not its position on screen; that is the
        // number pickCard() expects.
        if (card->button) card->button->arg = std::to_string(place);
        RectSpec r = card->rect();
        if (r.pos.y != offset) {
            r.pos.y = offset;
            card->setRect(r);
        }
        CardFace::of(*card).show(
            g, item,
            pictures_ ? pictures_->of(item.SpriteName) : Picture{item.SpriteName.str(), {}});
        card->show();
    }
}

void ContractManager::showExchange() {
    obmen.setShown(!seedWait_ && contractCount() == kContractSize);
    contractwaittext.setShown(seedWait_.has_value());
    showHint();
    if (ContractOdds* odds = element().component<ContractOdds>()) odds->refresh();
}

// An empty selection list says why it is empty and what brings items back.
void ContractManager::showHint() {
    const ContractPick& pick = contractPick(game());
    if (!pick.selection().empty() || contractdrop.shown()) {
        contracthint.hide();
        return;
    }
    // Three cases for an empty list: cards already chosen give ContractHintOnly, a non-red item in
    // the inventory gives ContractHintShowAll, and an inventory that is empty or all red keeps
    // ContractHintNone.
    std::string_view key = msg::ContractHintNone;
    if (!pick.chosen().empty()) {
        key = msg::ContractHintOnly;
    } else {
        const OwnedItems& items = playerState(game()).items();
        const bool anyAtHome = std::any_of(items.all().begin(), items.all().end(),
                                           [](const InvWeapon& w) { return w.type != "red"; });
        if (anyAtHome) key = msg::ContractHintShowAll;
    }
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
    // Every item but the red ones comes to the selection list in list order, the picked ones
    // too.
    contractPick(game()).showAll();
}

void ContractManager::viewAllAgain() {
    viewWeap();
}

void ContractManager::pickCard(std::size_t place) {
    // The ten stay fixed while their seed is awaited; a change here would trade other items than
    // those the exchange was asked for.
    if (seedWait_) return;
    ContractPick& pick = contractPick(game());
    if (pick.isChosen(place))
        pick.takeBack(place);
    else
        pick.pick(place);
}

void ContractManager::GoObmen() {
    Game& g = game();
    // The exchange control exists only with ten cards in place.
    if (seedWait_ || contractCount() != kContractSize) return;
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
    // No value means the wait goes on. An empty list means it ended without a seed, so `roll`
    // stays empty and exchange() draws locally.
    auto rolls = seedWait_->poll(game(), "this contract draws locally and is not verifiable");
    if (!rolls) return;
    // Ended before exchange(), because showExchange() at its end reads seedWait_ to set the
    // waiting text.
    seedWait_.reset();
    std::optional<FairRoll> roll;
    if (!rolls->empty()) roll = std::move(rolls->front());
    exchange(roll);
}

void ContractManager::exchange(const std::optional<FairRoll>& roll) {
    Game& g = game();
    ContractPick& pick = contractPick(g);
    // A copy, because the pick and the inventory change below while these places are still needed
    // for the trade.
    const std::vector<std::size_t> given = pick.chosen();
    const OwnedItems& items = playerState(g).items();
    if (given.size() != kContractSize || given.front() >= items.size()) {
        // The panel was left during the wait and the ten went back to the inventory.
        if (roll) g.log().write("fair: the contract's roll seed went unused");
        return;
    }
    // The first card speaks for all ten: its rarity and StatTrack flag choose the draw. Both are
    // copied out before the trade takes that item away.
    const std::string rarity = items[given.front()].type;
    const bool stattrack = items[given.front()].stattrack;
    const auto result = roll ? drawContract(g.data().contract, rarity, stattrack, roll->rollSeed)
                             : drawContract(g.data().contract, rarity, stattrack, g.random());
    if (!result) return;
    pick.clearSelection();
    std::optional<FairTag> tag;
    // Only a draw from a roll seed gets a tag; a local draw passes an empty one to trade().
    if (roll) tag = roll->tag(contractColumn(rarity, stattrack));
    // The trade takes the ten away, and with them their cards.
    if (const auto item = trade(g, given, result->catalogueId, result->stattrack, std::move(tag))) {
        itemStatTrack.setText(item->stattrack ? "StatTrack*" : "");
        showResult(*item);
    }
    contractdrop.show();
    // The blocker covers the lists but not the result panel.
    if (Element* block = blockimage.get(); block && contractdrop) {
        g.scene().setParent(*block, element());
        g.scene().setParent(*contractdrop, element());
        block->show();
    }
    notices(g).play(Cue::Contract);
    Advert();
    // Comes after the result panel is shown, since showHint() checks that panel to keep the
    // empty-list hint hidden.
    showExchange();
}

void ContractManager::showResult(const InvWeapon& item) {
    const Art& pictures = art(game());
    const Knifes* entry = catalogueBySprite(game().data().catalogue, item.SpriteName);
    const int id = entry ? entry->knifeID : -1;
    // An item without large art shows its own small picture, never the previous result's.
    if (auto large = largeById(pictures.large, id, item.SpriteName))
        dropim.setPicture(*large);
    else if (const auto* small = pictures_ ? pictures_->named(item.SpriteName) : nullptr)
        dropim.setPicture(small->back());
    if (item.type != "simple")
        if (auto glow = glowFor(pictures.smokes, item.type)) {
            downsmoke.setPicture(glow->down);
            upsmoke.setPicture(glow->up);
        }
    dropname.setText(item.weapName);
    // A catalogue item is valued from its listed price and StatTrack flag; one the catalogue lacks
    // falls back on the price stored with the item.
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

// Besides clearing the pick and closing the views, this asks for the full item list through
// allItemsAsked, which BackParent() doesn't do.
void ContractManager::BackInv() {
    closeViews();
    inventoryMarks();
    contractPick(game()).clear();
    shell(game()).allItemsAsked.emit();
    element().hide();
}

// Runs when the contract is left, perhaps with a seed still awaited. seedWait_ stays set, but the
// pick is cleared and pickCard() refuses new cards, so exchange() finds fewer than ten and trades
// nothing.
void ContractManager::BackParent() {
    contractPick(game()).clear();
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
