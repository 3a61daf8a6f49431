#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// Switches the cases tab to its Shop sub-tab, and back to the case list on the Case sub-tab.
class Shopmenu final : public ControllerOf<Shopmenu> {
public:
    std::string_view className() const override { return "Shopmenu"; }
    void declare(Binder& b) override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void content1show();
    // The Case sub-tab: the case list again in place of the shop, unless a case screen is
    // open (an opening rolls or waits to be kept), which the list would cover.
    void content0show();

    ElementRef casespan, shop, pm, cont1, inventorypan, content1;
    ElementRef casescreen;  // the case screen with the strip; optional
    ElementRef InvAct, CaseAct, ContrAct, ShopAct;
    Picture Active, Noactive;
};

}  // namespace caseroll
