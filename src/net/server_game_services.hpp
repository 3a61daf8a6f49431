#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/net/pending_requests.hpp"
#include "platform/services/game_services.hpp"

namespace caseroll {

struct ServerServicesConfig {
    // The backend's base address ("http://127.0.0.1:8480"); the services live under /services/.
    std::string backend;
    // The player's data folder: the device credential and the fetched account picture.
    std::string dataDir;
    // The board the leaderboard screen shows.
    std::string leaderboard;
};

// The game services of caseroll-server's stand-in: sign-in with this device's credential, the
// account picture, achievements and the leaderboard. Every request goes through the game's
// Http and every answer is delivered by step(), so nothing waits inside a frame.
class ServerGameServices final : public GameServices {
public:
    ServerGameServices(Http& http, ServerServicesConfig config);

    void signIn(std::function<void(bool)> done) override;
    void signInAsNewPlayer(std::function<void(bool)> done) override;
    bool credentialSetAside() const override { return credentialSetAside_; }
    bool signedIn() const override { return !token_.empty(); }
    std::string lastError() const override { return error_; }
    std::string playerId() const override { return id_; }
    std::string playerName() const override { return name_; }
    std::optional<Picture> playerPicture() const override { return picture_; }
    std::string sessionToken() const override { return token_; }
    void showLeaderboard() override;
    void reportAchievement(const std::string& id, double percent,
                           std::function<void(bool)> done) override;
    void showAchievements() override;
    void reportScore(const std::string& leaderboard, long long score,
                     std::function<void(bool)> done) override;
    void step() override;

    // Where the credential is kept.
    std::string credentialPath() const;

private:
    void signIn(std::function<void(bool)> done, bool newPlayer);
    using Answer = PendingRequests::Answer;

    void send(std::shared_ptr<HttpRequest> request, Answer answer);
    void signedInAs(const HttpRequest& r, const std::function<void(bool)>& done);
    void fetchPicture();
    void postJson(std::string_view path, const std::string& body, std::function<void(bool)> done);
    Headers bearer() const;

    Http& http_;
    ServerServicesConfig config_;
    PendingRequests pending_;
    // Bumped by every sign-in, so answers meant for an earlier one are dropped.
    int generation_ = 0;
    std::string id_, name_, token_;
    std::string error_;
    bool credentialSetAside_ = false;
    std::optional<Picture> picture_;
};

}  // namespace caseroll
