#include "api/vault.hpp"

#include <charconv>
#include <limits>
#include <variant>

#include "api/auth.hpp"
#include "api/form.hpp"
#include "api/store.hpp"
#include "config/promo_slots.hpp"
#include "util/clock_text.hpp"
#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

constexpr const char* kRevisionHeader = "X-Record-Revision";
constexpr const char* kRefusedOrdersHeader = "X-Refused-Orders";

// A client counts its revisions up by one a save: 2^53 - 1 is out of its reach, and stays
// exact wherever the number passes through a double. A revision at the top of the range
// would leave the account unable to ever save again.
constexpr std::int64_t kMaxRevision = (std::int64_t{1} << 53) - 1;

struct RecordAccess {
    std::string account;
    FormFields form;
};

// The token must name a live session, and that session's account must be the form's "Id".
std::variant<ApiReply, RecordAccess> checkAccess(const ApiContext& ctx, const ApiRequest& req) {
    auto account = authenticate(ctx, req.authorization);
    if (!account) return storageFailure(ctx.log, "session lookup", account.error());
    if (!account.value()) return unauthorized();
    auto form = parseForm(req.body);
    if (!form) return textReply(400, form.error());
    const std::string* id = findField(form.value(), "Id");
    if (!id) return textReply(400, "form field Id is missing");
    if (*id != *account.value()) {
        ApiReply r = unauthorized();
        r.account = *account.value();
        return r;
    }
    return RecordAccess{std::move(*account.value()), std::move(form.value())};
}

std::optional<std::int64_t> parseInt(std::string_view text, std::int64_t lo,
                                     std::int64_t hi = std::numeric_limits<std::int64_t>::max()) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

ApiReply withRevision(ApiReply r, std::int64_t revision) {
    r.headers.emplace_back(kRevisionHeader, std::to_string(revision));
    return r;
}

}  // namespace

ApiReply registerRecord(const ApiContext& ctx, const ApiRequest& req) {
    auto access = checkAccess(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&access)) return std::move(*reply);
    auto& [account, form] = std::get<RecordAccess>(access);
    auto created = ctx.store.createRecord(account);
    if (!created) return storageFailure(ctx.log, "create record", created.error());
    ApiReply r = textReply(200, created.value() ? "registered" : "already registered");
    r.account = account;
    return r;
}

ApiReply fetchRecord(const ApiContext& ctx, const ApiRequest& req) {
    auto access = checkAccess(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&access)) return std::move(*reply);
    auto& [account, form] = std::get<RecordAccess>(access);
    auto record = ctx.store.fetchRecord(account);
    if (!record) return storageFailure(ctx.log, "fetch record", record.error());
    // No record yet: an empty body, which the game takes for a new player.
    ApiReply r = record.value() ? withRevision(textReply(200, std::move(record.value()->saveFile)),
                                               record.value()->revision)
                                : withRevision(textReply(200, ""), 0);
    r.account = account;
    return r;
}

ApiReply saveRecord(const ApiContext& ctx, const ApiRequest& req) {
    auto access = checkAccess(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&access)) return std::move(*reply);
    auto& [account, form] = std::get<RecordAccess>(access);
    // An init-capture: clang before 16 cannot capture a structured binding by name.
    auto fail = [&who = account](std::string why) {
        ApiReply r = textReply(400, std::move(why));
        r.account = who;
        return r;
    };

    const auto revision = parseInt(req.revision, 1, kMaxRevision);
    if (!revision)
        return fail("header X-Record-Revision must be a whole number from 1 to " +
                    std::to_string(kMaxRevision));
    StoredRecord rec;
    rec.revision = *revision;
    for (auto [name, out] :
         {std::pair{"SaveFile", &rec.saveFile}, std::pair{"LastSeen", &rec.lastSeen},
          std::pair{"DonateTime", &rec.donateTime}}) {
        const std::string* v = findField(form, name);
        if (!v) return fail(std::string("form field ") + name + " is missing");
        *out = *v;
    }
    for (auto [name, out] : {std::pair{"Coins", &rec.coins}, std::pair{"Donate", &rec.donate}}) {
        const std::string* v = findField(form, name);
        const auto n = v ? parseInt(*v, std::numeric_limits<std::int64_t>::min()) : std::nullopt;
        if (!n) return fail(std::string("form field ") + name + " must be a whole number");
        *out = *n;
    }

    // The store orders whose grant this record carries; they are consumed with it.
    if (const std::string* orders = findField(form, "Orders")) {
        auto ids = parseOrderList(*orders);
        if (!ids) return fail(ids.error());
        rec.consumesOrders = std::move(ids.value());
    }

    auto outcome = ctx.store.saveRecord(account, rec, ctx.settings.products);
    if (!outcome) return storageFailure(ctx.log, "save record", outcome.error());
    if (!outcome->refused.empty()) {
        // 422, not 409: the game tells a refused order from a newer stored revision, and the
        // header names the orders it must stop naming.
        std::string why = "the save was refused for its orders:", ids;
        for (const RefusedOrder& o : outcome->refused) {
            why += " " + o.orderId + " (" + o.reason + ")";
            ids += (ids.empty() ? "" : ",") + o.orderId;
        }
        ctx.log.message(LogLevel::Warn, "save refused", "account=" + account + " orders=" + ids);
        ApiReply r = textReply(422, std::move(why));
        r.headers.emplace_back(kRefusedOrdersHeader, std::move(ids));
        r.account = account;
        return r;
    }
    ApiReply r = outcome->saved ? textReply(200, "saved")
                                : textReply(409, "a newer revision of this record is stored");
    r.account = account;
    return withRevision(std::move(r), outcome->revision);
}

ApiReply serverTime(const ApiContext& ctx, const ApiRequest&) {
    ApiReply r = textReply(200, formatUtc(ctx.now()));
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

ApiReply newestVersion(const ApiContext& ctx, const ApiRequest& req) {
    if (auto form = parseForm(req.body); !form) return textReply(400, form.error());
    return textReply(200, std::to_string(ctx.settings.newestVersion));
}

ApiReply promoCode(const ApiContext& ctx, const ApiRequest& req) {
    auto form = parseForm(req.body);
    if (!form) return textReply(400, form.error());
    const std::string* slot = findField(form.value(), "Promo");
    if (!slot) return textReply(400, "form field Promo is missing");
    if (!isPromoSlot(*slot)) return textReply(404, "no such promotion slot");
    if (auto it = ctx.settings.promo.find(*slot); it != ctx.settings.promo.end())
        return textReply(200, it->second);
    // A slot without a code answers text nobody can type, so the game moves on to the next slot.
    auto unguessable = randomHex(16);
    if (!unguessable) return storageFailure(ctx.log, "promo", unguessable.error());
    return textReply(200, std::move(unguessable.value()));
}

}  // namespace caseroll::server
