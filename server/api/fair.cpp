/*
 * Serves provably fair rolls: the player sees a hash of the server seed first and the seed itself
 * only after it is replaced. Each endpoint first resolves the account, then validates any input it
 * reads, and only then touches the stored seeds. fairRoll takes nonces from the current pair and
 * derives one roll seed from each; fairClientSeed and fairRotate both end in rotate, which retires
 * the pair and reveals it. Failures of the generator or the store are logged and answered with
 * 500.
 */
#include "api/fair.hpp"

#include <nlohmann/json.hpp>
#include <variant>

#include "api/auth.hpp"
#include "api/json_body.hpp"
#include "api/json_reply.hpp"
#include "rules/roll_seed.hpp"
#include "util/clock_text.hpp"
#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

using nlohmann::json;

// The error text in fairRoll spells out this limit, so the two must change together.
constexpr std::int64_t kMaxRollsPerRequest = 10;
constexpr std::int64_t kRevealedShown = 50;

// Gives an empty string when the stored text does not decode as a seed.
std::string seedHash(const std::string& serverSeedHex) {
    const auto seed = fair::fromHex(serverSeedHex);
    return seed ? fair::toHex(fair::commitment(*seed)) : std::string();
}

// Seeds for an account that has none yet: the server seed from the system's generator and
// a random client seed the player may replace.
Result<FairSeeds> freshSeeds() {
    auto server = randomHex(32);
    if (!server) return Error{server.error()};
    auto client = randomHex(8);
    if (!client) return Error{client.error()};
    return FairSeeds{std::move(server.value()), std::move(client.value()), 0, 0};
}

// What the player may see of the current seeds: the commitment, never the seed.
json publicSeeds(const FairSeeds& s) {
    return {{"seed_hash", seedHash(s.serverSeed)},
            {"client_seed", s.clientSeed},
            {"next_nonce", s.nextNonce}};
}

// Gives out the server seed itself, so it may be passed only seeds that a rotation has retired.
// The hash is recomputed from the seed in the same way as in publicSeeds, so the player can match
// it to the commitment shown earlier.
json revealedJson(const RevealedSeed& r) {
    return {{"server_seed", r.serverSeed}, {"seed_hash", seedHash(r.serverSeed)},
            {"client_seed", r.clientSeed}, {"first_nonce", r.firstNonce},
            {"end_nonce", r.endNonce},     {"revealed_at", r.revealedAt}};
}

// clientSeed is either text that fairClientSeed has validated or the empty string from fairRotate.
// Both sets of random values are drawn before the store is called, so a failing generator leaves
// the stored seeds as they were.
ApiReply rotate(const ApiContext& ctx, const std::string& account, const std::string& clientSeed) {
    auto fresh = freshSeeds();
    if (!fresh) return storageFailure(ctx.log, "seed", fresh.error());
    auto next = randomHex(32);
    if (!next) return storageFailure(ctx.log, "seed", next.error());
    auto revealed = ctx.store.rotateSeeds(account, next.value(), clientSeed, unixSeconds(ctx.now()),
                                          fresh.value());
    if (!revealed) return storageFailure(ctx.log, "rotate seeds", revealed.error());
    // Read back after the rotation, so the reply shows the commitment that applies to coming rolls
    // beside the seed just revealed.
    auto now = ctx.store.fairSeeds(account, fresh.value());
    if (!now) return storageFailure(ctx.log, "seeds", now.error());
    json body = publicSeeds(now.value());
    body["revealed"] = revealedJson(revealed.value());
    return jsonReply(200, body, account);
}

}  // namespace

ApiReply fairState(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    // signedIn gives either a finished reply, which is passed on as it is, or the account name.
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    // Drawn on every call, because only the store knows whether the account already has seeds.
    auto fresh = freshSeeds();
    if (!fresh) return storageFailure(ctx.log, "seed", fresh.error());
    auto seeds = ctx.store.fairSeeds(account, fresh.value());
    if (!seeds) return storageFailure(ctx.log, "seeds", seeds.error());
    auto revealed = ctx.store.revealedSeeds(account, kRevealedShown);
    if (!revealed) return storageFailure(ctx.log, "revealed seeds", revealed.error());
    json body = publicSeeds(seeds.value());
    json list = json::array();
    for (const RevealedSeed& r : revealed.value()) list.push_back(revealedJson(r));
    body["revealed"] = std::move(list);
    return jsonReply(200, body, account);
}

ApiReply fairRoll(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto body = parseJsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const auto count = body->find("count");
    // The type is tested before the value is read, so 2.5 or "3" gets a 400 instead of a
    // conversion exception. 1 and 10 are accepted, 0 and 11 refused.
    if (count == body->end() || !count->is_number_integer() || count->get<std::int64_t>() < 1 ||
        count->get<std::int64_t>() > kMaxRollsPerRequest)
        return jsonError(400, "count must be a whole number from 1 to 10", account);
    const std::int64_t n = count->get<std::int64_t>();
    auto fresh = freshSeeds();
    if (!fresh) return storageFailure(ctx.log, "seed", fresh.error());
    // The nonces are taken before any roll is computed, so an error further down leaves them used
    // up rather than handed out again.
    auto taken = ctx.store.takeNonces(account, n, fresh.value());
    if (!taken) return storageFailure(ctx.log, "take nonces", taken.error());
    const auto seed = fair::fromHex(taken->serverSeed);
    if (!seed) return storageFailure(ctx.log, "seeds", "a stored server seed is not 64 hex digits");
    json rolls = json::array();
    for (std::int64_t i = 0; i < n; ++i) {
        // nextNonce is the first nonce of the block taken: with nextNonce 7 and n = 3 the rolls
        // use 7, 8 and 9. Each roll seed depends only on the two seeds and its nonce, so a player
        // can recompute it once the server seed is revealed.
        const auto nonce = static_cast<std::uint64_t>(taken->nextNonce + i);
        rolls.push_back(
            {{"nonce", nonce},
             {"roll_seed", fair::toHex(fair::rollSeed(*seed, taken->clientSeed, nonce))}});
    }
    return jsonReply(200,
                     json{{"seed_hash", fair::toHex(fair::commitment(*seed))},
                          {"client_seed", taken->clientSeed},
                          {"rolls", std::move(rolls)}},
                     account);
}

ApiReply fairClientSeed(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto body = parseJsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const auto seed = body->find("client_seed");
    // get_ref throws on a value of another type, so the string test has to come first.
    if (seed == body->end() || !seed->is_string() ||
        !fair::validClientSeed(seed->get_ref<const std::string&>()))
        return jsonError(400, "client_seed must be 1 to 64 printable ASCII characters", account);
    // A new client seed starts a new pair: the old server seed is revealed with the client
    // seed it served, so every past nonce stays checkable.
    return rotate(ctx, account, seed->get<std::string>());
}

// Takes no input beyond the session; the request body is not read.
ApiReply fairRotate(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    return rotate(ctx, std::get<std::string>(who), std::string());
}

}  // namespace caseroll::server
