#include "inventory/save_weapon.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/rarity_label.hpp"
#include "core/save_load.hpp"
#include "inventory/inventory_manager.hpp"
#include "menu/main_menu.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "rules/item_value.hpp"
#include "rules/rarity.hpp"
#include "shop/buybutton.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// How far ahead a rebuild looks among the previous cards for one showing the next item; a
// contract takes ten items out of the list at once.
constexpr std::size_t kLookahead = 16;

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

HolderItem* cardOf(const ElementRef& ref) {
    Element* e = ref.get();
    return e ? e->component<HolderItem>() : nullptr;
}

}  // namespace

void SaveWeapon::declare(Binder& b) {
    b.ref("cardTemplate", cardTemplate);
    b.ref("IF", IF);
    b.ref("dropLabel", dropLabel);
    b.optionalRef("itemStatTrack", itemStatTrack);
    b.optionalRef("showall1", showall1);
    b.optionalRef("invnote", invnote);
    b.ref("leftblock", places.leftblock);
    b.ref("upblock", places.upblock);
    b.ref("inventorypan", places.inventorypan);
    b.ref("Example1", places.Example1);
    b.ref("blockImage", places.blockImage);
    b.optionalRef("contrpan", places.contrpan);
}

void SaveWeapon::awake() {
    game().slots.saveWeapon.set(this);
    places.content = self();
}

void SaveWeapon::start() {
    Content = self();
    if (MainMenu* menu = game().slots.mainMenu.get()) {
        sprites = art(game()).sprites;
        // The inventory tab ends with the load flow and all items shown, which also offers the
        // page arrow when there are more than a page's worth; the contract shows all items.
        Game& g = game();
        menu->afterInventoryTab = [&g] {
            if (SaveLoad* save = g.slots.saveload.get()) save->Loading();
            if (SaveWeapon* list = g.slots.saveWeapon.get()) list->ViewAll();
        };
        menu->showAllItems = [&g] {
            if (SaveWeapon* list = g.slots.saveWeapon.get()) list->ViewAll();
        };
    }
    byName_.clear();
    for (const Picture& p : sprites) byName_[p.name].push_back(p);
    v = 0;
}

void SaveWeapon::update() {
    if (!invnote) return;
    const Element* pan = places.inventorypan.get();
    const Element* list = Content.get();
    if (!pan || !list || !pan->shownInHierarchy() || places.contrpan.shown()) {
        invnote.hide();
        return;
    }
    // What the player sees: a shown card in the list. The search stops at the first one, which
    // is the first of page one whenever there is one.
    const bool any = std::any_of(list->children().begin(), list->children().end(),
                                 [](const auto& c) { return c->shown() && !c->isTemplate(); });
    invnote.setShown(!any);
    if (!any)
        invnote.setText(text(
            game(), itemHolderList.empty() && invitems.empty() ? msg::InvEmpty : msg::InvNoMatch));
}

bool SaveWeapon::invoke(std::string_view op, std::string_view) {
    using Op = void (SaveWeapon::*)();
    static constexpr std::pair<std::string_view, Op> ops[] = {
        {"SearchWeap", &SaveWeapon::SearchWeap},     {"ViewSimple", &SaveWeapon::ViewSimple},
        {"ViewAqua", &SaveWeapon::ViewAqua},         {"ViewBlue", &SaveWeapon::ViewBlue},
        {"ViewPurple", &SaveWeapon::ViewPurple},     {"ViewPink", &SaveWeapon::ViewPink},
        {"ViewRed", &SaveWeapon::ViewRed},           {"ViewAll", &SaveWeapon::ViewAll},
        {"Destroychild", &SaveWeapon::Destroychild}, {"SortFunc2", &SaveWeapon::SortFunc2}};
    for (const auto& [name, fn] : ops)
        if (name == op) {
            (this->*fn)();
            return true;
        }
    return false;
}

const std::vector<Picture>* SaveWeapon::picturesNamed(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

HolderItem* SaveWeapon::holderScript() const {
    return cardOf(holder);
}

void SaveWeapon::SavingWeap2(const Picture& picture, bool stat) {
    for (const Knifes& k : game().data().catalogue)
        if (k.SpriteName == picture.name)
            invitems.emplace_back(picture.name, static_cast<std::int32_t>(invitems.size()), k.type,
                                  k.weapName, itemValue(k.knifePrice, stat), stat);
    playerState(game()).save();
    rebuildAfterSave();
}

void SaveWeapon::SavingWeaps(const std::vector<std::pair<Picture, bool>>& items) {
    for (const auto& [picture, stat] : items)
        for (const Knifes& k : game().data().catalogue)
            if (k.SpriteName == picture.name)
                invitems.emplace_back(picture.name, static_cast<std::int32_t>(invitems.size()),
                                      k.type, k.weapName, itemValue(k.knifePrice, stat), stat);
    playerState(game()).save();
    rebuildAfterSave();
}

void SaveWeapon::SavingWeap(int i, int b, bool stattrack) {
    Game& g = game();
    const Knifeshop* shop = g.slots.knifeshop.get();
    const ItemHolder* card = shop ? shop->card(static_cast<std::size_t>(i)) : nullptr;
    if (!card) return;
    const Buybutton* control = card->buyControl();
    const int unit = control ? control->temp : 0;
    invitems.reserve(invitems.size() + static_cast<std::size_t>(std::max(b, 0)));
    for (int n = 0; n < b; ++n)
        invitems.emplace_back(card->SpriteName, static_cast<std::int32_t>(invitems.size()),
                              card->type, card->weapName, unit, stattrack);
    id = i;
    playerState(game()).addExp(b * experienceFor(ExpAction::ShopUnit, card->type));
    playerState(g).weighRank();
    playerState(g).save();
    rebuildAfterSave();
    playerState(game()).setWeapCount(static_cast<int>(invitems.size()));
    if (Buybutton* inUse = g.slots.buybutton.get()) inUse->reset();
    SortFunc2();
}

std::optional<InvWeapon> SaveWeapon::SavingWeap3(int it, int id, bool stat) {
    Game& g = game();
    const int catalogueId = it >= 1000 ? it - 1000 : it;
    const Knifeshop* shop = g.slots.knifeshop.get();
    const ItemHolder* card = shop ? shop->cardById(catalogueId) : nullptr;
    if (!card) {
        // The data check at start-up keeps this from happening.
        g.log().write("contract result " + std::to_string(it) + " is not in the catalogue");
        return std::nullopt;
    }
    int price = 0;
    const std::string label = card->itemPrice.text();
    std::from_chars(label.data(), label.data() + label.size(), price);
    InvWeapon item(card->SpriteName, id, card->type, card->weapName, itemValue(price, stat), stat);
    invitems.push_back(item);
    itemStatTrack.setText(stat ? "StatTrack*" : "");
    playerState(game()).addExp(experienceFor(ExpAction::Contract, card->type));
    playerState(g).weighRank();
    playerState(g).save();
    rebuildAfterSave();
    return item;
}

void SaveWeapon::rebuildAfterSave() {
    std::vector<InvWeapon> written = std::move(invitems);
    invitems.clear();
    itemHolderList.clear();
    offerCards();
    if (SaveLoad* save = game().slots.saveload.get()) save->LoadingWritten(std::move(written));
    dropUnusedCards();
}

void SaveWeapon::Destroychild() {
    rebuild();
    playerState(game()).setWeapCount(static_cast<int>(invitems.size()));
}

void SaveWeapon::rebuild() {
    offerCards();
    if (SaveLoad* save = game().slots.saveload.get()) save->Loading();
    dropUnusedCards();
}

void SaveWeapon::offerCards() {
    spare_.clear();
    spareAt_ = 0;
    misses_ = 0;
    Element& content = Content ? *Content : element();
    for (const auto& c : content.children()) {
        if (c->removalPending()) continue;
        // A card whose window is open is never kept: a fresh card has its window closed.
        if (HolderItem* h = c->component<HolderItem>(); h && h->windowClosed())
            spare_.push_back({c.get(), h});
        else
            game().scene().remove(*c);
    }
}

void SaveWeapon::dropSpares(std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j) game().scene().remove(*spare_[j].card);
}

Element* SaveWeapon::reuseCard(const InvWeapon& item, const Picture& picture) {
    if (spareAt_ >= spare_.size()) return nullptr;
    HolderItem::describe(wanted_, item, picture);
    const std::size_t end = std::min(spare_.size(), spareAt_ + kLookahead);
    for (std::size_t k = spareAt_; k < end; ++k) {
        if (!spare_[k].holder->shows(wanted_)) continue;
        // The cards passed over show items the record no longer has.
        dropSpares(spareAt_, k);
        spareAt_ = k + 1;
        misses_ = 0;
        return spare_[k].card;
    }
    // A record unlike the shown list: stop looking and build the rest afresh.
    if (spareAt_ < spare_.size() && ++misses_ > static_cast<int>(kLookahead)) {
        dropSpares(spareAt_, spare_.size());
        spareAt_ = spare_.size();
    }
    return nullptr;
}

Element* SaveWeapon::newCard() {
    const Element* tmpl = cardTemplate.get();
    if (!tmpl) return nullptr;
    Element& content = Content ? *Content : element();
    Element& card = game().scene().instantiate(*tmpl, content);
    // Previous cards still to be reused must stay after the new one, in list order.
    if (spareAt_ < spare_.size())
        game().scene().setParent(card, content, spare_[spareAt_].card->siblingIndex());
    return &card;
}

void SaveWeapon::dropUnusedCards() {
    dropSpares(spareAt_, spare_.size());
    spare_.clear();
    spareAt_ = 0;
    // A fresh build's last card registers itself on its first frame; a kept one already had
    // that frame, so it registers here.
    if (HolderItem* last = itemHolderList.empty() ? nullptr : cardOf(itemHolderList.back());
        last && last->started())
        game().slots.holderItem.set(last);
}

void SaveWeapon::addCard(InvWeapon item, const Picture& picture) {
    Element* card = reuseCard(item, picture);
    const bool reused = card != nullptr;
    if (!card) card = newCard();
    HolderItem* h = card ? card->component<HolderItem>() : nullptr;
    if (!h) return;
    if (reused) {
        h->itemID = item.knifeID;
        card->show();
    } else {
        h->fill(item, picture);
    }
    holder = ElementRef(card);
    itemHolderList.push_back(holder);
    item.bought = false;
    invitems.push_back(std::move(item));
}

void SaveWeapon::SortFunc2() {
    for (std::size_t i = 0; i < itemHolderList.size(); ++i) {
        if (HolderItem* card = cardOf(itemHolderList[i])) card->itemID = static_cast<int>(i);
        if (i < invitems.size()) invitems[i].knifeID = static_cast<std::int32_t>(i);
    }
}

void SaveWeapon::SearchWeap() {
    InventoryManager* pages = game().slots.inventoryManager.get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    const std::string wanted = lowerCase(IF.text());
    for (const ElementRef& ref : itemHolderList)
        if (const HolderItem* card = cardOf(ref))
            ref.setShown(card->searchName().find(wanted) != std::string::npos);
    if (!wanted.empty()) return;
    if (v == 0) {
        if (pages) {
            pages->rightb.show();
            pages->firstPage();
            pages->ChangePage();
        }
    } else if (v >= 1 && v <= 6) {
        viewRarity(kRarities[static_cast<std::size_t>(v - 1)]);
    } else if (v == 7) {
        ViewAll();
    }
}

void SaveWeapon::viewRarity(const RarityClass& r) {
    v = r.filterNumber;
    dropLabel.setText(caption(game(), r.filterLabel));
    if (dropLabel && dropLabel->label) dropLabel->label->color = rarityColor(r);
    if (InventoryManager* pages = game().slots.inventoryManager.get()) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    // The whole class at once, without pages.
    for (const ElementRef& ref : itemHolderList)
        if (Element* card = ref.get()) card->setShown(card->tag() == r.type);
    closeDropdown();
}

void SaveWeapon::ViewSimple() {
    viewRarity(kRarities[0]);
}
void SaveWeapon::ViewAqua() {
    viewRarity(kRarities[1]);
}
void SaveWeapon::ViewBlue() {
    viewRarity(kRarities[2]);
}
void SaveWeapon::ViewPurple() {
    viewRarity(kRarities[3]);
}
void SaveWeapon::ViewPink() {
    viewRarity(kRarities[4]);
}
void SaveWeapon::ViewRed() {
    viewRarity(kRarities[5]);
}

void SaveWeapon::ViewAll() {
    v = 7;
    if (showall1) dropLabel.setText(showall1.text());
    if (dropLabel && dropLabel->label) dropLabel->label->color = Color{0, 0, 0, 1};
    InventoryManager* pages = game().slots.inventoryManager.get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.show();
    }
    for (const ElementRef& ref : itemHolderList) ref.show();
    if (pages) {
        pages->firstPage();
        pages->ChangePage();
    }
    closeDropdown();
}

void SaveWeapon::closeDropdown() {
    // The open list and its blocker are top-level children of the canvas.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (!canvas) return;
    for (const auto& c : canvas->children())
        if (c->name() == "Dropdown List" || c->name() == "Blocker") game().scene().remove(*c);
}

}  // namespace caseroll
