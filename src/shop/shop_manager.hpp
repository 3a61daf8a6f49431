#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The shop's two fixed pages. A page shows the cards whose ids are in its set, bought or not.
class ShopManager final : public ControllerOf<ShopManager> {
public:
    std::string_view className() const override { return "ShopManager"; }
    void declare(Binder& b) override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void ChangePage();
    void GoRight();
    void GoLeft();
    // True when a card of this catalogue id belongs to page p (1 or 2).

    ElementRef leftb, rightb;
    int s = 1;
};

}  // namespace caseroll
