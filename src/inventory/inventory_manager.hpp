#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The inventory's pages: 20 items each. The item at place p is on the page when k2 < p < k1.
class InventoryManager final : public ControllerOf<InventoryManager> {
public:
    std::string_view className() const override { return "InventoryManager"; }
    void declare(Binder& b) override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void GoRight();
    void GoLeft();
    void ChangePage();
    // Back to page 1 (s 1, k1 20, k2 -1) without showing it yet.
    void firstPage();

    ElementRef leftb, rightb;
    int s = 1;
    int k1 = 20;
    int k2 = -1;

    static constexpr int kPerPage = 20;
};

}  // namespace caseroll
