#include "api/router.hpp"

#include "api/auth.hpp"
#include "api/fair.hpp"
#include "api/history.hpp"
#include "api/services.hpp"
#include "api/store.hpp"
#include "api/vault.hpp"

namespace caseroll::server {
namespace {

using Handler = ApiReply (*)(const ApiContext&, const ApiRequest&);

// What an endpoint takes: a record body (up to the body-limit setting), a list body or a
// small one; a session token; storage work.
enum Needs : unsigned {
    kSmallBody = 0,
    kRecordBody = 1u << 0,
    kToken = 1u << 1,
    kStorage = 1u << 2,
    kListBody = 1u << 3,
};

// Sign-in bodies, achievement reports, scores and the short forms: a credential of 1,024
// characters, each escaped in six bytes, still fits.
constexpr std::uint64_t kSmallBodyLimit = 8 << 10;
// A history post: 25 entries of the longest fields, each with its seeded draw.
constexpr std::uint64_t kListBodyLimit = 64 << 10;

struct Route {
    std::string_view path;
    bool prefix;  // the path is a folder and the rest names the resource
    std::string_view method;
    Handler handler;
    unsigned needs;
};

constexpr Route kRoutes[] = {
    {"/vault/db/regcase3.php", false, "POST", registerRecord, kRecordBody | kToken | kStorage},
    {"/vault/db/lognew3.php", false, "POST", fetchRecord, kRecordBody | kToken | kStorage},
    {"/vault/db/getdata5.php", false, "POST", saveRecord, kRecordBody | kToken | kStorage},
    {"/vault/db/time.php", false, "GET", serverTime, kSmallBody},
    {"/vault/db/version4.php", false, "POST", newestVersion, kSmallBody},
    {"/vault/db/getdata6.php", false, "POST", promoCode, kSmallBody},
    {"/services/signin", false, "POST", signIn, kSmallBody | kStorage},
    {"/services/avatar/", true, "GET", avatar, kSmallBody | kStorage},
    {"/services/achievement", false, "POST", reportAchievement, kSmallBody | kToken | kStorage},
    {"/services/achievements", false, "GET", listAchievements, kSmallBody | kToken | kStorage},
    {"/services/score", false, "POST", submitScore, kSmallBody | kToken | kStorage},
    {"/services/leaderboard", false, "GET", leaderboard, kSmallBody | kToken | kStorage},
    {"/services/history", false, "POST", postHistory, kListBody | kToken | kStorage},
    {"/services/history", false, "GET", getHistory, kSmallBody | kToken | kStorage},
    {"/services/history/stats", false, "GET", historyStats, kSmallBody | kToken | kStorage},
    {"/services/fair/state", false, "GET", fairState, kSmallBody | kToken | kStorage},
    {"/services/fair/roll", false, "POST", fairRoll, kSmallBody | kToken | kStorage},
    {"/services/fair/client-seed", false, "POST", fairClientSeed, kSmallBody | kToken | kStorage},
    {"/services/fair/rotate", false, "POST", fairRotate, kSmallBody | kToken | kStorage},
    {"/services/store/products", false, "GET", storeProducts, kSmallBody},
    {"/services/store/checkout", false, "POST", storeCheckout, kSmallBody | kToken | kStorage},
    {"/services/store/orders", false, "GET", storeOrders, kSmallBody | kToken | kStorage},
    {"/services/store/verify", false, "POST", storeVerify, kSmallBody | kToken | kStorage},
};

struct Match {
    const Route* route = nullptr;
    std::optional<ApiReply> refusal;
};

Match find(std::string_view method, std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    std::string allowed;
    for (const Route& r : kRoutes) {
        const bool match =
            r.prefix ? path.starts_with(r.path) && path.size() > r.path.size() : path == r.path;
        if (!match) continue;
        if (method == r.method || (method == "HEAD" && r.method == "GET")) return {&r, {}};
        // A path may have a route per method; the refusal names them all.
        allowed += (allowed.empty() ? "" : ", ") +
                   (r.method == "GET" ? std::string("GET, HEAD") : std::string(r.method));
    }
    if (allowed.empty()) return {nullptr, textReply(404, "not found")};
    ApiReply reply = textReply(405, "method not allowed");
    reply.headers.emplace_back("Allow", allowed);
    return {nullptr, std::move(reply)};
}

std::uint64_t bodyLimit(unsigned needs, const Settings& settings) {
    if (needs & kRecordBody) return settings.bodyLimit;
    return (needs & kListBody) ? kListBodyLimit : kSmallBodyLimit;
}

}  // namespace

RequestPlan Router::plan(std::string_view method, std::string_view target) const {
    Match m = find(method, target);
    if (!m.route) return RequestPlan{std::move(m.refusal), 0, false, false};
    const unsigned n = m.route->needs;
    return RequestPlan{std::nullopt, bodyLimit(n, ctx_.settings), (n & kToken) != 0,
                       (n & kStorage) != 0};
}

Result<std::optional<std::string>> Router::account(std::string_view authorization) const {
    return authenticate(ctx_, authorization);
}

ApiReply Router::handle(const ApiRequest& req) const {
    Match m = find(req.method, req.target);
    if (!m.route) return std::move(*m.refusal);
    // The transport refuses these before reading them; a caller without one still may not.
    if (req.body.size() > bodyLimit(m.route->needs, ctx_.settings))
        return textReply(413, "the request body is too large");
    return m.route->handler(ctx_, req);
}

}  // namespace caseroll::server
