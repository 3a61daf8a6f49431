#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

class MainMenu;
class SaveLoad;
class SaveWeapon;
class RankManager;
class DBManager;
class PurchaseManager;
class ChatManager;
class CaseScript;
class casechoose;
class Scroll;
class InventoryManager;
class Knifeshop;
class ShopManager;
class ContractManager;
class ButtonsAudio;
class LokalizationManager;
class Buybutton;
class HolderItem;
class ItemHolder;
class HistoryRecorder;

// The controller slots: each controller registers itself here and reaches the others only
// through them. Slots are weak, so a slot whose controller was removed reads null.
struct Slots {
    Slot<MainMenu> mainMenu;
    Slot<SaveLoad> saveload;
    Slot<SaveWeapon> saveWeapon;
    Slot<RankManager> rankManager;
    Slot<DBManager> dBManager;
    Slot<PurchaseManager> Instance;
    Slot<ChatManager> chatManager;
    Slot<CaseScript> cs;
    Slot<casechoose> Casechoose;
    Slot<Scroll> scroll;
    Slot<InventoryManager> inventoryManager;
    Slot<Knifeshop> knifeshop;
    Slot<ShopManager> shopManager;
    Slot<ContractManager> contractManager;
    Slot<ButtonsAudio> buttonsAudio;
    Slot<LokalizationManager> lokalizationManager;
    Slot<Buybutton> buybutton;
    Slot<HolderItem> holderItem;
    Slot<ItemHolder> itemHolder;
    Slot<HistoryRecorder> historyRecorder;
};

}  // namespace caseroll
