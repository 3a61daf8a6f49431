/*
 * Signs this device in to the backend, then uses the session token from the answer to post scores
 * and achievements and to fetch the leaderboard and achievement lists. Requests go through send()
 * together with a handler, and step() runs the handlers later, so no callback arrives unless
 * step() keeps being called. Sign-in has to come first, because an empty token means signed out
 * and the other calls then refuse or do nothing. What the server sends is checked before it
 * reaches a screen, a file name or the session.
 */
#include "net/server_game_services.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "net/endpoints.hpp"
#include "net/json_answer.hpp"
#include "platform/services/device_credential.hpp"

namespace caseroll {
namespace {

using nlohmann::json;

// This is only what the request asks for: showLeaderboard() keeps each valid row of the answer,
// even beyond this count.
constexpr int kTopPlayers = 10;

// Zero stands for a missing key and for a value of another type. A rank written as 3.0 is parsed
// as a float, so it reads as 0 and entry() drops the row.
long long intField(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

double numberField(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0;
}

// Only the JSON boolean true counts as success: {"ok": 1} and {"ok": "true"} are both failures.
bool answeredOk(const HttpRequest& r) {
    const auto answer = jsonObject(r);
    if (!answer) return false;
    const auto it = answer->find("ok");
    return it != answer->end() && it->is_boolean() && it->get<bool>();
}

// A place from 1 up and a score from 0 up, or no row: a place the server could not have given
// is not shown as the player's.
std::optional<LeaderboardEntry> entry(const json& row, std::string name) {
    const long long rank = intField(row, "rank"), score = intField(row, "score");
    // The upper bound keeps the cast to int below from changing the value.
    if (rank < 1 || rank > INT32_MAX || score < 0) return std::nullopt;
    return LeaderboardEntry{static_cast<int>(rank), std::move(name), score};
}

// The id names a file and a URL path: only the server's own id characters are taken.
bool safeId(std::string_view id) {
    // Dots and slashes are outside the accepted set, so an id such as "../a" cannot name a file
    // outside the avatars folder.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

// Compares the eight-byte PNG signature and wants at least one byte after it, so a body of exactly
// eight bytes is refused. The rest of the picture is not examined.
bool looksLikePng(const std::string& bytes) {
    return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// Settings may hold any bytes; a bad one is replaced rather than thrown over.
std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Builds a request that is already finished, so a failure found before any network call goes
// through send() and reaches its handler the way a network answer does.
std::shared_ptr<HttpRequest> failed(std::string error) {
    auto r = std::make_shared<HttpRequest>();
    r->done = true;
    r->error = std::move(error);
    return r;
}

}  // namespace

ServerGameServices::ServerGameServices(Http& http, ServerServicesConfig config)
    : http_(http), config_(std::move(config)) {
    while (!config_.backend.empty() && config_.backend.back() == '/') config_.backend.pop_back();
    // An absolute folder keeps the credential and picture paths pointing at the same place if the
    // working directory changes later. On an error the folder stays as it was given.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(config_.dataDir, ec);
    if (!ec) config_.dataDir = absolute.string();
}

std::string ServerGameServices::credentialPath() const {
    return config_.dataDir + "/device-credential";
}

void ServerGameServices::send(std::shared_ptr<HttpRequest> request, Answer answer) {
    pending_.add(std::move(request), std::move(answer));
}

void ServerGameServices::step() {
    pending_.step();
}

Headers ServerGameServices::bearer() const {
    return {{"Authorization", "Bearer " + token_}};
}

void ServerGameServices::signIn(std::function<void(bool)> done) {
    signIn(std::move(done), false);
}

void ServerGameServices::signInAsNewPlayer(std::function<void(bool)> done) {
    signIn(std::move(done), true);
}

void ServerGameServices::signIn(std::function<void(bool)> done, bool newPlayer) {
    const int generation = ++generation_;
    auto finish = [this, generation, done = std::move(done)](const HttpRequest& r) {
        // With sign-ins 1 and 2 started in a row, the answer to 1 stops here: it changes nothing
        // and its done callback is not run.
        if (generation != generation_) return;
        signedInAs(r, done);
    };
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    auto credential = loadOrMakeDeviceCredential(credentialPath(), newPlayer);
    // The order of this test matters: setAsideCredential() is called only when no credential could
    // be loaded or made, so a usable one is not moved. Each sign-in sets the flag anew.
    credentialSetAside_ = !credential && !setAsideCredential(credentialPath()).empty();
    if (!credential) {
        send(failed(credential.error()), std::move(finish));
        return;
    }
    const std::string body = dumped(json{{"credential", *credential}});
    send(http_.postBody(endpoint::url(config_.backend, endpoint::SignIn), body,
                        {{"Content-Type", "application/json"}}),
         std::move(finish));
}

// Applies the answer as a whole: either id, name and token all come from it, or all three are
// cleared. A failed sign-in therefore also ends the session that was there before.
void ServerGameServices::signedInAs(const HttpRequest& r, const std::function<void(bool)>& done) {
    const auto answer = jsonObject(r);
    const std::string id = answer ? stringField(*answer, "id") : std::string();
    const std::string token = answer ? stringField(*answer, "token") : std::string();
    const bool ok = safeId(id) && !token.empty();
    if (!r.error.empty())
        error_ = r.error;
    else if (!ok)
        error_ = "the server at " + config_.backend + " did not sign this device in";
    else
        error_.clear();
    if (ok) {
        // The same player signing in again keeps the picture until a new one arrives; another
        // player must not appear with it.
        if (id != id_) picture_.reset();
        id_ = id;
        name_ = stringField(*answer, "name");
        token_ = token;
        fetchPicture();
    } else {
        id_.clear();
        name_.clear();
        token_.clear();
        picture_.reset();
    }
    // The callback runs last, so it can already read signedIn(), playerId() and lastError() for
    // this sign-in.
    if (done) done(ok);
}

void ServerGameServices::fetchPicture() {
    // Both values are captured now because a later sign-in can change the members before the
    // picture arrives. The file is then named after the player it was fetched for.
    const std::string id = id_;
    const int generation = generation_;
    send(http_.get(endpoint::url(config_.backend, endpoint::Avatar) + id + ".png", {},
                   RequestLimits::picture()),
         [this, id, generation](const HttpRequest& r) {
             if (generation != generation_ || !r.ok() || !looksLikePng(r.body)) return;
             const std::string folder = config_.dataDir + "/avatars";
             std::error_code ec;
             std::filesystem::create_directories(folder, ec);
             // The renderer draws pictures from files; a picture that cannot be kept stays absent.
             if (ec || !writeFileAtomically(folder + "/" + id + ".png", r.body)) return;
             // The key leaves out the ".png" ending the file was written with.
             picture_ = Picture::fromKey(folder + "/" + id);
         });
}

void ServerGameServices::postJson(std::string_view path, const std::string& body,
                                  std::function<void(bool)> done) {
    // A signed-out caller still hears false through the queue, just as for a post the server
    // turned down.
    if (!signedIn()) {
        send(failed("not signed in"), [done = std::move(done)](const HttpRequest&) {
            if (done) done(false);
        });
        return;
    }
    Headers headers = bearer();
    headers.emplace_back("Content-Type", "application/json");
    send(http_.postBody(endpoint::url(config_.backend, path), body, headers),
         [done = std::move(done)](const HttpRequest& r) {
             if (done) done(answeredOk(r));
         });
}

void ServerGameServices::reportAchievement(const std::string& id, double percent,
                                           std::function<void(bool)> done) {
    postJson(endpoint::Achievement, dumped(json{{"id", id}, {"percent", percent}}),
             std::move(done));
}

void ServerGameServices::reportScore(const std::string& leaderboard, long long score,
                                     std::function<void(bool)> done) {
    postJson(endpoint::Score, dumped(json{{"leaderboard", leaderboard}, {"score", score}}),
             std::move(done));
}

void ServerGameServices::showLeaderboard() {
    if (!signedIn()) return;
    const std::string query =
        encodeForm({{"board", config_.leaderboard}, {"top", std::to_string(kTopPlayers)}});
    send(http_.get(endpoint::url(config_.backend, endpoint::Leaderboard) + "?" + query, bearer()),
         [this](const HttpRequest& r) {
             const auto answer = jsonObject(r);
             if (!answer || !screens_.leaderboard) return;
             // Rows that entry() refuses are left out, so the screen may get fewer places than
             // asked for, or none, and is still shown. The player's own row takes its name from
             // the sign-in, not from this answer.
             LeaderboardScreen screen;
             if (const auto top = answer->find("top"); top != answer->end() && top->is_array())
                 for (const auto& row : *top)
                     if (row.is_object())
                         if (auto e = entry(row, stringField(row, "name")))
                             screen.top.push_back(*e);
             if (const auto me = answer->find("me"); me != answer->end() && me->is_object())
                 screen.own = entry(*me, name_);
             screens_.leaderboard(screen);
         });
}

void ServerGameServices::showAchievements() {
    if (!signedIn()) return;
    send(http_.get(endpoint::url(config_.backend, endpoint::Achievements), bearer()),
         [this](const HttpRequest& r) {
             const auto answer = jsonObject(r);
             if (!answer || !screens_.achievements) return;
             // An achievement without a readable percent is listed at 0 rather than dropped, and
             // an answer without the array shows an empty list.
             std::vector<AchievementProgress> list;
             if (const auto all = answer->find("achievements");
                 all != answer->end() && all->is_array())
                 for (const auto& a : *all)
                     if (a.is_object())
                         list.push_back({stringField(a, "id"), numberField(a, "percent")});
             screens_.achievements(list);
         });
}

}  // namespace caseroll
