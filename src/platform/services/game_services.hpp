#pragma once

#include <functional>
#include <string>
#include <vector>

namespace caseroll {

// The store's game services: sign-in, achievements and the leaderboard. Callbacks arrive on
// the main thread.
class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool signedIn() const = 0;
    virtual void reportAchievement(const std::string& id, double percent,
                                   std::function<void(bool)> done) = 0;
    virtual void showAchievements() = 0;
    virtual void reportScore(const std::string& leaderboard, long long score,
                             std::function<void(bool)> done) = 0;
};

// Records every request and answers at once with a settable outcome.
class FakeGameServices final : public GameServices {
public:
    bool signedInFlag = false;
    bool succeed = true;
    std::vector<std::string> achievements;
    int achievementScreens = 0;
    std::vector<long long> scores;

    bool signedIn() const override { return signedInFlag; }
    void reportAchievement(const std::string& id, double, std::function<void(bool)> done) override {
        achievements.push_back(id);
        if (done) done(succeed);
    }
    void showAchievements() override { ++achievementScreens; }
    void reportScore(const std::string&, long long score, std::function<void(bool)> done) override {
        scores.push_back(score);
        if (done) done(succeed);
    }
};

}  // namespace caseroll
