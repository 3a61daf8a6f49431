#pragma once

#include "platform/runtime/controller.hpp"
#include "state/save_data.hpp"
#include "state/shell.hpp"

namespace caseroll {

// Turns the live state (preference keys and the inventory) into the player record under
// "SaveData" and back.
class SaveLoad final : public ControllerOf<SaveLoad> {
public:
    std::string_view className() const override { return "SaveLoad"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    // Builds the record from the keys and the inventory and stores it under "SaveData". The
    // argument is ignored; callers of the design pass one.
    void Saving(int ignored = 0);
    // Applies the stored record. False when the text is not a readable record; then nothing
    // was changed.
    bool Loading();
    // The inventory tab's load: Loading while nothing is owned; with items already there only
    // what Loading does for a filled list, without reading the stored record.
    void loadUnlessOwned();
    // The account reset (control "SaveLoad.delete").
    void deleteAccount();

    ElementRef content, pisec;
    // Optional until their panels exist: the sign-in panel and the bundle offer.
    ElementRef autpan, bundle, bundlebut, blockimage;
    int vkl = 999;
    int money = 999;
    Picture bundleim;

private:
    // The panels that follow a load: the ban screen, the sign-in panel, the bundle offer.
    void loaded(Loaded how);
    void finishLoading();
    // Fetches the server time into "LastSeen"; a failure leaves it as it was.
    Routine CheckOnline();
};

}  // namespace caseroll
