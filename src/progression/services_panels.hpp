#pragma once

#include <array>
#include <vector>

#include "platform/runtime/controller.hpp"
#include "platform/services/game_services.hpp"

namespace caseroll {

// The leaderboard and achievements screens of game services that have none of their own:
// filled from the services' answers and shown over the main screen until closed.
class ServicesPanels final : public ControllerOf<ServicesPanels> {
public:
    static constexpr std::size_t kLeaderRows = 10;
    static constexpr std::size_t kAchievementRows = 17;

    std::string_view className() const override { return "ServicesPanels"; }
    void declare(Binder& b) override;
    void awake() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void showLeaderboard(const LeaderboardScreen& screen);
    void showAchievements(const std::vector<AchievementProgress>& progress);
    void CloseLeaderboard();
    void CloseAchievements();

    ElementRef leaderpan, leaderme, achivpan, blockimage;
    std::array<ElementRef, kLeaderRows> leaderrows;
    std::array<ElementRef, kAchievementRows> achivrows;
};

}  // namespace caseroll
