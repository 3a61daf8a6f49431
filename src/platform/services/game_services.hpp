#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/picture.hpp"

namespace caseroll {

struct LeaderboardEntry {
    int rank = 0;
    std::string name;
    long long score = 0;
};

// What the leaderboard screen shows: the top players and the player's own place, if any.
struct LeaderboardScreen {
    std::vector<LeaderboardEntry> top;
    std::optional<LeaderboardEntry> own;
};

struct AchievementProgress {
    std::string id;
    double percent = 0;
};

// Where a service without screens of its own hands their content, for the game to draw.
struct ServiceScreens {
    std::function<void(const LeaderboardScreen&)> leaderboard;
    std::function<void(const std::vector<AchievementProgress>&)> achievements;
};

// The store's game services: sign-in, achievements and the leaderboard. Callbacks arrive on
// the main thread.
class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void signIn(std::function<void(bool)> done) = 0;
    virtual bool signedIn() const = 0;
    // Why the last sign-in failed, in words a player can act on; empty when it did not fail or
    // the service cannot tell.
    virtual std::string lastError() const { return {}; }
    // True when the last sign-in failed because this device's credential was damaged and is
    // set aside: nothing is signed in until the player tries again or starts a new player.
    virtual bool credentialSetAside() const { return false; }
    // Signs in as a new player; a credential set aside stays where it is.
    virtual void signInAsNewPlayer(std::function<void(bool)> done) { signIn(std::move(done)); }
    virtual std::string playerId() const = 0;
    virtual std::string playerName() const = 0;
    // The account picture; absent until the service has loaded it.
    virtual std::optional<Picture> playerPicture() const = 0;
    // The session's credential for the backend; empty before sign-in.
    virtual std::string sessionToken() const = 0;
    virtual void showLeaderboard() = 0;
    virtual void reportAchievement(const std::string& id, double percent,
                                   std::function<void(bool)> done) = 0;
    virtual void showAchievements() = 0;
    virtual void reportScore(const std::string& leaderboard, long long score,
                             std::function<void(bool)> done) = 0;
    virtual void setScreens(ServiceScreens screens) { screens_ = std::move(screens); }
    // Delivers the answers of finished requests; called once per frame after the HTTP step.
    virtual void step() {}

protected:
    ServiceScreens screens_;
};

// Records every request and answers at once with a settable outcome.
class FakeGameServices final : public GameServices {
public:
    bool signedInFlag = false;
    bool signInSucceeds = true;
    // What lastError() tells after a failed sign-in.
    std::string failure;
    // When false, sign-in completions wait until complete() is called.
    bool answerAtOnce = true;
    std::string id = "g00000000000000a1";
    std::string name = "Player 0001";
    std::string token = "token-a1";
    std::optional<Picture> picture;
    int signIns = 0;
    // Sign-ins asked as a new player, counted in signIns too.
    int newPlayerSignIns = 0;
    // What credentialSetAside() tells after a failed sign-in.
    bool setAside = false;
    int leaderboardScreens = 0;
    std::function<void(bool)> pendingSignIn;
    bool succeed = true;
    std::vector<std::string> achievements;
    int achievementScreens = 0;
    std::vector<long long> scores;
    // What the screens show when requested; nothing is drawn while absent.
    std::optional<LeaderboardScreen> board;
    std::optional<std::vector<AchievementProgress>> progress;

    void signIn(std::function<void(bool)> done) override {
        ++signIns;
        pendingSignIn = std::move(done);
        if (answerAtOnce) complete();
    }
    void complete() {
        auto done = std::move(pendingSignIn);
        pendingSignIn = nullptr;
        signedInFlag = signInSucceeds;
        if (done) done(signInSucceeds);
    }
    void signInAsNewPlayer(std::function<void(bool)> done) override {
        ++newPlayerSignIns;
        signIn(std::move(done));
    }
    bool signedIn() const override { return signedInFlag; }
    std::string lastError() const override { return signedInFlag ? std::string() : failure; }
    bool credentialSetAside() const override { return !signedInFlag && setAside; }
    std::string playerId() const override { return signedInFlag ? id : std::string(); }
    std::string playerName() const override { return signedInFlag ? name : std::string(); }
    std::optional<Picture> playerPicture() const override { return picture; }
    std::string sessionToken() const override { return signedInFlag ? token : std::string(); }
    void showLeaderboard() override {
        ++leaderboardScreens;
        if (board && screens_.leaderboard) screens_.leaderboard(*board);
    }
    void reportAchievement(const std::string& id, double, std::function<void(bool)> done) override {
        achievements.push_back(id);
        if (done) done(succeed);
    }
    void showAchievements() override {
        ++achievementScreens;
        if (progress && screens_.achievements) screens_.achievements(*progress);
    }
    void reportScore(const std::string&, long long score, std::function<void(bool)> done) override {
        scores.push_back(score);
        if (done) done(succeed);
    }
};

}  // namespace caseroll
