/*
 * Answers sign-in, avatar, achievement and leaderboard requests. signIn trades a credential for a
 * session token; the handlers for achievements, scores and boards start with signedIn, which turns
 * that token back into the account they work on, while avatar needs none. Bodies go through
 * jsonObject and the ids a client names through validName before the store sees them, and a
 * failing store call ends the request through storageFailure.
 */
#include "api/services.hpp"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <variant>

#include "api/auth.hpp"
#include "api/form.hpp"
#include "api/json_body.hpp"
#include "api/json_reply.hpp"
#include "util/clock_text.hpp"
#include "util/crypto.hpp"
#include "util/identicon.hpp"

namespace caseroll::server {
namespace {

using nlohmann::json;

constexpr std::size_t kMinCredential = 16;
constexpr std::size_t kMaxCredential = 1024;
constexpr int kMaxTop = 100;

// Board and achievement ids are the store's short names; anything else is refused.
bool validName(std::string_view s, std::size_t maxSize) {
    // Empty is refused too, so a caller need not test for it; avatar relies on that for the path
    // "/services/avatar/.png".
    if (s.empty() || s.size() > maxSize) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

std::optional<json> jsonObject(std::string_view body) {
    return parseJsonObject(body);
}

// The signed-in account, or the reply that refuses the request.
Result<Account> freshAccount() {
    auto id = randomHex(8);
    auto digits = randomHex(2);
    if (!id || !digits) return Error{"the random generator failed"};
    // The remainder keeps the number at four digits, 1000 to 9999: "ff" reads as 255 and gives
    // Player 1255. Names can repeat, so the id is what tells accounts apart.
    unsigned n = 0;
    std::from_chars(digits->data(), digits->data() + digits->size(), n, 16);
    return Account{"g" + id.value(), "Player " + std::to_string(1000 + n % 9000)};
}

}  // namespace

// Both random values are drawn before the store is touched, so a failing generator ends the
// request with nothing written. The store gets the SHA-256 of the credential and of the token, not
// their text; the plain token goes out in this one reply and cannot be read back later.
ApiReply signIn(const ApiContext& ctx, const ApiRequest& req) {
    const auto body = jsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object");
    const auto it = body->find("credential");
    if (it == body->end() || !it->is_string()) return jsonError(400, "credential must be a string");
    const auto& credential = it->get_ref<const std::string&>();
    if (credential.size() < kMinCredential || credential.size() > kMaxCredential)
        return jsonError(400, "credential must be 16 to 1024 characters");

    auto fresh = freshAccount();
    auto token = randomHex(32);
    if (!fresh || !token) return storageFailure(ctx.log, "sign-in", "the random generator failed");
    // The fresh account is only an offer: the session and the reply use the account the store
    // hands back, which need not be this one.
    auto account = ctx.store.accountForCredential(sha256Hex(credential), fresh.value());
    if (!account) return storageFailure(ctx.log, "sign-in", account.error());
    const auto now = ctx.now();
    // The second time passed lies one sessionTtl back: with a lifetime of 3600 seconds and now at
    // 10000 it is 6400.
    if (auto st = ctx.store.addSession(sha256Hex(token.value()), account->id, unixSeconds(now),
                                       unixSeconds(now - ctx.settings.sessionTtl),
                                       ctx.settings.sessionsPerAccount);
        !st)
        return storageFailure(ctx.log, "sign-in", st.error());
    return jsonReply(200,
                     json{{"id", account->id}, {"name", account->name}, {"token", token.value()}},
                     account->id);
}

// Draws the picture from the id alone, without asking the store, so a well-formed id that no
// account has gets one as well.
ApiReply avatar(const ApiContext& ctx, const ApiRequest& req) {
    std::string_view path = req.target.substr(0, req.target.find('?'));
    constexpr std::string_view prefix = "/services/avatar/", suffix = ".png";
    if (!path.starts_with(prefix) || !path.ends_with(suffix)) return textReply(404, "not found");
    // The prefix ends in '/' and the suffix starts with '.', so they cannot overlap and the
    // subtraction cannot go below zero. For "/services/avatar/g12.png" the length is 24 - 17 - 4 =
    // 3.
    const std::string_view id =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (!validName(id, 64)) return textReply(404, "not found");
    auto png = encodePng(identicon(id));
    if (!png) return storageFailure(ctx.log, "avatar", png.error());
    ApiReply r;
    r.contentType = "image/png";
    r.body = std::move(png.value());
    r.headers.emplace_back("Cache-Control", "public, max-age=86400");
    return r;
}

ApiReply reportAchievement(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    const auto body = jsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const auto id = body->find("id");
    const auto percent = body->find("percent");
    if (id == body->end() || !id->is_string() || !validName(id->get_ref<const std::string&>(), 128))
        return jsonError(400, "id must be an achievement id", account);
    // Fractions such as 12.5 and both ends of the range are accepted. is_number has to stand
    // before get<double>, which throws on a value of another type.
    if (percent == body->end() || !percent->is_number() || percent->get<double>() < 0 ||
        percent->get<double>() > 100)
        return jsonError(400, "percent must be a number from 0 to 100", account);
    if (auto st = ctx.store.reportAchievement(account, id->get_ref<const std::string&>(),
                                              percent->get<double>(), unixSeconds(ctx.now()));
        !st)
        return storageFailure(ctx.log, "achievement", st.error());
    return jsonReply(200, json{{"ok", true}}, account);
}

ApiReply listAchievements(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto list = ctx.store.achievements(account);
    if (!list) return storageFailure(ctx.log, "achievements", list.error());
    json items = json::array();
    for (const auto& a : list.value()) items.push_back({{"id", a.id}, {"percent", a.percent}});
    return jsonReply(200, json{{"achievements", std::move(items)}}, account);
}

ApiReply submitScore(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    const auto body = jsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const auto board = body->find("leaderboard");
    const auto score = body->find("score");
    if (board == body->end() || !board->is_string() ||
        !validName(board->get_ref<const std::string&>(), 128))
        return jsonError(400, "leaderboard must be a leaderboard id", account);
    // Scores may be negative. A number written as 12.0 is a float and is refused, and so is an
    // unsigned value above the signed 64-bit maximum, because the conversion below would turn it
    // negative.
    const bool fits = score != body->end() &&
                      (score->is_number_integer() &&
                       !(score->is_number_unsigned() &&
                         score->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()));
    if (!fits) return jsonError(400, "score must be a whole number", account);
    if (auto st = ctx.store.submitScore(board->get_ref<const std::string&>(), account,
                                        score->get<std::int64_t>(), unixSeconds(ctx.now()));
        !st)
        return storageFailure(ctx.log, "score", st.error());
    return jsonReply(200, json{{"ok", true}}, account);
}

ApiReply leaderboard(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto query = parseQuery(req.target);
    if (!query) return jsonError(400, query.error(), account);
    const std::string* board = findField(query.value(), "board");
    if (!board || !validName(*board, 128))
        return jsonError(400, "board must be a leaderboard id", account);
    int top = 10;
    if (const std::string* t = findField(query.value(), "top")) {
        const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), top);
        // On an empty value from_chars leaves top at 10 and end at the end of the text, so only ec
        // tells the failure; trailing text as in "10x" shows in end.
        if (ec != std::errc{} || end != t->data() + t->size() || top < 1 || top > kMaxTop)
            return jsonError(400, "top must be a whole number from 1 to 100", account);
    }
    auto result = ctx.store.leaderboard(*board, account, top);
    if (!result) return storageFailure(ctx.log, "leaderboard", result.error());
    json rows = json::array();
    for (const auto& e : result->top)
        rows.push_back(
            {{"rank", e.rank}, {"id", e.accountId}, {"name", e.name}, {"score", e.score}});
    // Stays JSON null when the store gives no row for the caller, so me is in each successful
    // reply and a client tests its value, not its presence.
    json me = nullptr;
    if (result->own) me = {{"rank", result->own->rank}, {"score", result->own->score}};
    return jsonReply(200, json{{"board", *board}, {"top", std::move(rows)}, {"me", std::move(me)}},
                     account);
}

}  // namespace caseroll::server
