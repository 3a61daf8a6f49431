#include "api/router.hpp"

#include "api/services.hpp"
#include "api/store.hpp"
#include "api/vault.hpp"

namespace caseroll::server {
namespace {

using Handler = ApiReply (*)(const ApiContext&, const ApiRequest&);

struct Route {
    std::string_view path;
    bool prefix;  // the path is a folder and the rest names the resource
    std::string_view method;
    Handler handler;
};

constexpr Route kRoutes[] = {
    {"/vault/db/regcase3.php", false, "POST", registerRecord},
    {"/vault/db/lognew3.php", false, "POST", fetchRecord},
    {"/vault/db/getdata5.php", false, "POST", saveRecord},
    {"/vault/db/time.php", false, "GET", serverTime},
    {"/vault/db/version4.php", false, "POST", newestVersion},
    {"/vault/db/getdata6.php", false, "POST", promoCode},
    {"/services/signin", false, "POST", signIn},
    {"/services/avatar/", true, "GET", avatar},
    {"/services/achievement", false, "POST", reportAchievement},
    {"/services/achievements", false, "GET", listAchievements},
    {"/services/score", false, "POST", submitScore},
    {"/services/leaderboard", false, "GET", leaderboard},
    {"/services/store/products", false, "GET", storeProducts},
    {"/services/store/checkout", false, "POST", storeCheckout},
    {"/services/store/orders", false, "GET", storeOrders},
    {"/services/store/verify", false, "POST", storeVerify},
};

}  // namespace

ApiReply Router::handle(const ApiRequest& req) const {
    const std::string_view path = req.target.substr(0, req.target.find('?'));
    for (const Route& r : kRoutes) {
        const bool match =
            r.prefix ? path.starts_with(r.path) && path.size() > r.path.size() : path == r.path;
        if (!match) continue;
        if (req.method != r.method) {
            ApiReply reply = textReply(405, "method not allowed");
            reply.headers.emplace_back("Allow", std::string(r.method));
            return reply;
        }
        return r.handler(ctx_, req);
    }
    return textReply(404, "not found");
}

}  // namespace caseroll::server
