#include "inventory/holder_item.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "actions/sell.hpp"
#include "contract/contract_manager.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/save_weapon.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::string_view kStatTrack = "StatTrack*";
// Children of the sell window that sell: the sell control, the sale value and its coin.
constexpr std::size_t kSaleControls[] = {3, 4, 6};

// A label's whole number, 0 when it holds none.
int wholeNumber(const std::string& text) {
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// A card has room for this many letters of a name; a longer one ends in an ellipsis.
constexpr std::size_t kCardNameLetters = 16;

std::string cutWithEllipsis(const std::string& s, std::size_t letters) {
    std::vector<std::size_t> starts;  // where each letter begins
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= letters) return s;
    std::string cut = s.substr(0, starts[letters - 1]);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + "\u2026";
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void HolderItem::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"itemImage", &itemImage},
                              {"itemPrice", &itemPrice},
                              {"itemStat", &itemStat},
                              {"itemStat2", &itemStat2},
                              {"sellbutton", &sellbutton},
                              {"cost", &cost},
                              {"TempText1", &TempText1},
                              {"TempText2", &TempText2},
                              {"itemim2", &itemim2},
                              {"upsmoke", &upsmoke},
                              {"downsmoke", &downsmoke},
                              {"itemName", &itemName},
                              {"itemName2", &itemName2},
                              {"itemRarity", &itemRarity},
                              {"itemRarity2", &itemRarity2}})
        b.ref(field, *ref);
    b.optionalRef("itemSale", itemSale);
}

void HolderItem::awake() {
    if (const SaveWeapon* list = game().slot<SaveWeapon>().get()) places_ = list->places;
    // The window's controls stay this card's while the window lives under the inventory
    // screen: they name the card, and other cards decline the operation.
    const std::string me = std::to_string(element().id());
    std::vector<Element*> stack{sellbutton.get()};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        if (e->button && e->button->op.rfind("HolderItem.", 0) == 0) e->button->arg = me;
        for (const auto& c : e->children()) stack.push_back(c.get());
    }
    languageSwitch(game()).changed.connect(lifetime(), [this] { writeSale(); });
}

void HolderItem::writeSale() {
    if (salePrice_ >= 0) itemSale.setText(text(game(), msg::SellsFor) + std::to_string(salePrice_));
}

void HolderItem::start() {
    Game& g = game();
    g.slot<HolderItem>().set(this);
    const std::string picture = itemImage && itemImage->image ? itemImage->image->picture.name : "";
    if (const Knifes* entry = catalogueBySprite(g.data().catalogue, picture))
        OldID = entry->knifeID;
}

bool HolderItem::invoke(std::string_view op, std::string_view arg) {
    if (!arg.empty() && arg != std::to_string(element().id())) return false;
    if (op == "ViewBuy")
        ViewBuy();
    else if (op == "CancelBuy")
        CancelBuy();
    else if (op == "SellWeap")
        SellWeap();
    else if (op == "SellAndClose")
        sellAndClose();
    else if (op == "Destroy")
        Destroy();
    else
        return false;
    return true;
}

void HolderItem::fill(const InvWeapon& item, const Picture& picture) {
    element().setTag(item.type);
    element().show();
    weapName = item.weapName;
    itemID = item.knifeID;
    stattrack = item.stattrack;
    SpriteName = item.SpriteName;
    itemPrice.setText(std::to_string(item.knifePrice));
    salePrice_ = saleValue(item.knifePrice);
    writeSale();
    itemName.setText(cutWithEllipsis(item.weapName, kCardNameLetters));
    showRarity(game(), itemRarity, item.type);
    itemImage.setPicture(picture);
    describe(shown_, item, picture);
    const std::string_view stat = item.stattrack ? kStatTrack : std::string_view();
    itemStat.setText(stat);
    itemStat2.setText(stat);
    searchName_ = lowerCase(weapName);
}

void HolderItem::describe(CardLook& out, const InvWeapon& item, const Picture& picture) {
    out.size = 0;
    out.fits = false;
    auto put = [&](std::string_view part) {
        if (part.size() + 1 > CardLook::kCapacity - out.size) return false;
        std::memcpy(out.bytes.data() + out.size, part.data(), part.size());
        out.size += part.size();
        out.bytes[out.size++] = '\0';
        return true;
    };
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, item.knifePrice).ptr;
    // The picture's name is enough: every card picture comes from the one "Sprites/" set.
    out.fits = put(item.type) && put(item.weapName) && put(item.SpriteName) && put(picture.name) &&
               put(std::string_view(digits, static_cast<std::size_t>(end - digits))) &&
               put(item.stattrack ? "S" : "-");
}

bool HolderItem::inContract() const {
    return places_.contrpan.shown();
}

void HolderItem::ViewBuy() {
    Game& g = game();
    notices(g).play(Cue::Click);
    cost.setText(std::to_string(saleValue(wholeNumber(itemPrice.text()))));
    if (cost.text() == "0")
        if (Element* window = sellbutton.get())
            for (std::size_t i : kSaleControls)
                if (Element* c = window->child(i)) c->hide();
    // While the contract is open a press moves the card between the contract's lists.
    if (inContract()) {
        if (ContractManager* contract = g.slot<ContractManager>().get()) contract->pick(*this);
        return;
    }
    places_.leftblock.show();
    places_.upblock.show();
    TempText1.setText(text(g, "btn_sell"));
    TempText2.setText(text(g, "btn_close"));
    itemName2.setText(weapName);
    showRarity(game(), itemRarity2, element().tag());
    Element* pan = places_.inventorypan.get();
    if (const Element* block = places_.blockImage.get(); block && pan)
        temp = ElementRef(&g.scene().instantiate(*block, *pan));
    Element* window = sellbutton.get();
    sellbutton.show();
    if (const Element* at = places_.Example1.get(); at && window) {
        RectSpec r = window->rect();
        r.anchorMin = at->rect().anchorMin;
        r.anchorMax = at->rect().anchorMax;
        r.pivot = at->rect().pivot;
        r.pos = at->rect().pos;
        window->setRect(r);
    }
    if (auto glow = glowFor(art(g).smokes, element().tag())) {
        downsmoke.setPicture(glow->down);
        upsmoke.setPicture(glow->up);
    }
    const std::string small = itemImage && itemImage->image ? itemImage->image->picture.name : "";
    // Never an empty window: without a large picture the card's own picture is shown.
    if (auto large = largeById(art(g).large, OldID, small))
        itemim2.setPicture(*large);
    else if (itemImage && itemImage->image)
        itemim2.setPicture(itemImage->image->picture);
    if (pan && window) {
        g.scene().setParent(*window, *pan);
        windowOpen_ = true;
    }
    temp.show();
}

void HolderItem::closeWindow() {
    places_.leftblock.hide();
    places_.upblock.hide();
    Element* pan = places_.inventorypan.get();
    if (!pan) return;
    std::vector<ElementRef> open;
    for (const auto& c : pan->children())
        if (c->name() == "Sell") open.emplace_back(c.get());
    for (const ElementRef& window : open) {
        if (Element* block = temp.get()) game().scene().remove(*block);
        window->hide();
        game().scene().setParent(*window, element());
    }
    windowOpen_ = false;
}

void HolderItem::CancelBuy() {
    closeWindow();
    notices(game()).play(Cue::Click);
}

// The window's sell control: sell, then close as CancelBuy does but without its click, since
// the sale plays its own sound. The window goes back under this card, which the sale has
// queued for removal, so window and blocker leave with it at the end of the frame.
void HolderItem::sellAndClose() {
    SellWeap();
    closeWindow();
}

void HolderItem::SellWeap() {
    Game& g = game();
    if (itemID >= 0)
        if (auto sale = sell(g, static_cast<std::size_t>(itemID))) {
            notices(g).tell(sale->item.weapName + text(g, "item_sold") +
                            std::to_string(sale->coins));
            g.log().write(std::to_string(playerState(g).exp()));
        }
    // The sale removed this card along with its item.
    notices(g).adMoment();
    notices(g).play(Cue::Error);
    if (InventoryManager* pages = g.slot<InventoryManager>().get()) {
        pages->firstPage();
        pages->ChangePage();
        pages->leftb.hide();
        const SaveWeapon* list = g.slot<SaveWeapon>().get();
        if (list && list->itemHolderList.size() > 20) pages->rightb.show();
    }
}

void HolderItem::Destroy() {
    game().scene().remove(element());
}

}  // namespace caseroll
