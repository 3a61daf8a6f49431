#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// Moves the strip (its own element) by the case controller's speed every frame.
class Scroll final : public ControllerOf<Scroll> {
public:
    std::string_view className() const override { return "Scroll"; }
    void start() override;
    void update() override;
    // Removes every cell of the strip.
    void Destroychild();

    bool scrollgo = false;
};

}  // namespace caseroll
