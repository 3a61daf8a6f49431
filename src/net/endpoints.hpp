#pragma once

#include <string>
#include <string_view>

// Every path of the backend the game asks, in one table: the record services keep their
// historical paths, the game services live under /services.
namespace caseroll::endpoint {

inline constexpr std::string_view Register = "/vault/db/regcase3.php";
inline constexpr std::string_view Fetch = "/vault/db/lognew3.php";
inline constexpr std::string_view Save = "/vault/db/getdata5.php";
inline constexpr std::string_view Promo = "/vault/db/getdata6.php";
inline constexpr std::string_view ServerTime = "/vault/db/time.php";
inline constexpr std::string_view Version = "/vault/db/version4.php";
inline constexpr std::string_view History = "/services/history";
inline constexpr std::string_view HistoryStats = "/services/history/stats";
inline constexpr std::string_view FairRoll = "/services/fair/roll";
inline constexpr std::string_view FairState = "/services/fair/state";
inline constexpr std::string_view FairClientSeed = "/services/fair/client-seed";
inline constexpr std::string_view FairRotate = "/services/fair/rotate";
inline constexpr std::string_view SignIn = "/services/signin";
// An avatar's path is this, the player's id and ".png".
inline constexpr std::string_view Avatar = "/services/avatar/";
inline constexpr std::string_view Achievement = "/services/achievement";
inline constexpr std::string_view Achievements = "/services/achievements";
inline constexpr std::string_view Score = "/services/score";
inline constexpr std::string_view Leaderboard = "/services/leaderboard";
inline constexpr std::string_view StoreProducts = "/services/store/products";
inline constexpr std::string_view StoreCheckout = "/services/store/checkout";
inline constexpr std::string_view StoreVerify = "/services/store/verify";
inline constexpr std::string_view StoreOrders = "/services/store/orders";

// The address of an endpoint on the backend at `backend`.
inline std::string url(std::string_view backend, std::string_view path) {
    std::string out(backend);
    out += path;
    return out;
}

}  // namespace caseroll::endpoint
