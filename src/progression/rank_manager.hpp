#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// Ranks and experience: evaluates rank-ups after every change of experience.
class RankManager final : public ControllerOf<RankManager> {
public:
    std::string_view className() const override { return "RankManager"; }
    void declare(Binder& b) override;
    void awake() override;

    // Raises the rank by at most one step when the stored experience covers its threshold.
    void Levels();
    void UpdateName();

    ElementRef rankim, rank;
    PictureSet ranks;
    int raznica = 0;
};

}  // namespace caseroll
