/*
 * Checks posted history entries, pages them back as JSON and sums them into statistics. The three
 * handlers first resolve the session token through signedIn and work on the account it yields.
 * postHistory turns the list items into HistoryEntry values with parseEntry, which calls parseFair
 * for a seeded draw, and stores nothing until all have passed; getHistory reads its page bounds
 * with queryNumber and writes rows with entryJson. historyStats starts from tallies the store has
 * grouped already, not from single entries. The parsers answer with either the value or a reason
 * text, which becomes the 400 message.
 */
#include "api/history.hpp"

#include <charconv>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "api/auth.hpp"
#include "api/form.hpp"
#include "api/json_body.hpp"
#include "api/json_reply.hpp"
#include "rules/cell_odds.hpp"
#include "rules/item_value.hpp"
#include "rules/roll_seed.hpp"

namespace caseroll::server {
namespace {

using nlohmann::json;

// A post must also fit its body limit (the router's list limit).
constexpr std::size_t kMaxEntriesPerPost = 25;
// The 400 message in getHistory spells this limit out, so the two change together.
constexpr std::int64_t kMaxPage = 100;
constexpr std::size_t kMaxText = 128;
// With paid capped at 2^40 coins, a signed 64-bit sum has room for over eight million entries at
// the cap: 2^63 / 2^40 = 2^23.
constexpr std::int64_t kMaxCoins = std::int64_t{1} << 40;

// historyStats looks up these same four words; a kind added here alone would be tallied there but
// left out of its totals.
bool knownKind(std::string_view k) {
    return k == "open" || k == "buy" || k == "contract" || k == "sale";
}

// Entry ids are the game's own short names.
bool validId(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

// A JSON integer from lo to hi, both included. A missing key, a string and a fraction all give
// nothing, and so does 5.0, which the parser holds as a float.
std::optional<std::int64_t> wholeField(const json& j, const char* key, std::int64_t lo,
                                       std::int64_t hi) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    // Values above the signed maximum are refused before the conversion, which would wrap them:
    // 2^64 - 1 would turn into -1 and pass as a case number.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const std::int64_t v = it->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<std::string> textField(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > kMaxText)
        return std::nullopt;
    return it->get<std::string>();
}

// The largest nonce a JSON reader of any language still holds exactly.
constexpr std::int64_t kMaxNonce = std::int64_t{1} << 53;

// 64 hex digits in lower case, or nothing.
std::optional<std::string> seedHashText(const json& v) {
    if (!v.is_string()) return std::nullopt;
    // The round trip through bytes checks the digits and leaves toHex's spelling of the hash, not
    // the client's.
    const auto bytes = fair::fromHex(v.get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return fair::toHex(*bytes);
}

// A contract's input rarity: lower-case letters, a star for StatTrack.
bool validColumn(std::string_view s) {
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || c == '*')) return false;
    return true;
}

// The seeded draw an entry came from, or the reason it is refused.
std::variant<HistoryFair, std::string> parseFair(const json& j) {
    if (!j.is_object())
        return std::string("fair must be an object with nonce, client_seed and seed_hash");
    HistoryFair f;
    auto nonce = wholeField(j, "nonce", 0, kMaxNonce);
    if (!nonce) return std::string("fair.nonce must be a whole number from 0 to 2^53");
    f.nonce = *nonce;
    const auto client = j.find("client_seed");
    if (client == j.end() || !client->is_string() ||
        !fair::validClientSeed(client->get_ref<const std::string&>()))
        return std::string("fair.client_seed must be 1 to 64 printable ASCII characters");
    f.clientSeed = client->get<std::string>();
    const auto hash = j.find("seed_hash");
    auto hashText = hash == j.end() ? std::nullopt : seedHashText(*hash);
    if (!hashText) return std::string("fair.seed_hash must be 64 hex digits");
    f.seedHash = std::move(*hashText);
    // The column is optional. validColumn refuses an empty text, so an empty f.column means that
    // none was sent, and entryJson leaves the key out on that ground.
    if (const auto column = j.find("column"); column != j.end()) {
        if (!column->is_string() || !validColumn(column->get_ref<const std::string&>()))
            return std::string("fair.column must be 1 to 16 lower-case letters or *");
        f.column = column->get<std::string>();
    }
    return f;
}

// One entry of a post, or the reason it is refused.
std::variant<HistoryEntry, std::string> parseEntry(const json& j) {
    // Fields are read by name, so unknown keys are ignored rather than refused. That includes
    // server_seed inside fair: a post cannot set the revealed seeds, which are not read here.
    if (!j.is_object()) return std::string("every entry must be an object");
    HistoryEntry e;
    auto id = textField(j, "id");
    if (!id || !validId(*id)) return std::string("id must be 1 to 64 letters, digits, - or _");
    e.id = std::move(*id);
    auto kind = textField(j, "kind");
    if (!kind || !knownKind(*kind)) return std::string("kind must be open, buy, contract or sale");
    e.kind = std::move(*kind);
    auto at = wholeField(j, "at", 0, std::int64_t{1} << 40);
    if (!at) return std::string("at must be a time in unix seconds");
    e.at = *at;
    auto caseNumber = wholeField(j, "case", -1, 1000);
    if (!caseNumber) return std::string("case must be a whole number from -1 to 1000");
    e.caseNumber = *caseNumber;
    auto sprite = textField(j, "sprite"), name = textField(j, "name"),
         rarity = textField(j, "rarity");
    if (!sprite || !name || !rarity)
        return std::string("sprite, name and rarity must be texts of at most 128 bytes");
    e.sprite = std::move(*sprite);
    e.name = std::move(*name);
    e.rarity = std::move(*rarity);
    const auto stat = j.find("stattrack");
    if (stat == j.end() || !stat->is_boolean())
        return std::string("stattrack must be true or false");
    e.stattrack = stat->get<bool>();
    auto paid = wholeField(j, "paid", 0, kMaxCoins), value = wholeField(j, "value", 0, kMaxCoins);
    if (!paid || !value) return std::string("paid and value must be whole numbers of coins");
    e.paid = *paid;
    e.value = *value;
    // Leaving the key out is the way to say there was no seeded draw; "fair": null is found, fails
    // the object check and refuses the entry.
    if (const auto f = j.find("fair"); f != j.end()) {
        auto parsed = parseFair(*f);
        if (auto* why = std::get_if<std::string>(&parsed)) return std::move(*why);
        e.fair = std::move(std::get<HistoryFair>(parsed));
    }
    return e;
}

// A revealed seed goes out only as the store found it for the entry's nonce; the current
// server seed never reaches an entry.
json entryJson(const HistoryEntry& e) {
    json out = {{"id", e.id},           {"kind", e.kind},           {"at", e.at},
                {"case", e.caseNumber}, {"sprite", e.sprite},       {"name", e.name},
                {"rarity", e.rarity},   {"stattrack", e.stattrack}, {"paid", e.paid},
                {"value", e.value}};
    if (e.fair) {
        json fair = {{"nonce", e.fair->nonce},
                     {"client_seed", e.fair->clientSeed},
                     {"seed_hash", e.fair->seedHash}};
        if (!e.fair->column.empty()) fair["column"] = e.fair->column;
        // Both revealed seeds go out under one test, so a client that finds server_seed finds
        // revealed_client_seed beside it.
        if (!e.fair->revealedServerSeed.empty()) {
            fair["server_seed"] = e.fair->revealedServerSeed;
            fair["revealed_client_seed"] = e.fair->revealedClientSeed;
        }
        out["fair"] = std::move(fair);
    }
    return out;
}

// An absent parameter gives the fallback, while a present but wrong one gives nothing, so the
// caller can answer 400 instead of quietly using the default.
std::optional<std::int64_t> queryNumber(const FormFields& q, std::string_view name,
                                        std::int64_t fallback, std::int64_t lo, std::int64_t hi) {
    const std::string* t = findField(q, name);
    if (!t) return fallback;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), v);
    // The end check catches trailing text: "20x" parses as 20 but stops at the x. An empty value
    // fails through ec.
    if (ec != std::errc{} || end != t->data() + t->size() || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace

// Takes the list all or nothing: one bad entry answers 400 and none of the list reaches the store.
// An empty list is valid and still goes to the store, whose count of added entries is the answer.
ApiReply postHistory(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    // A reference into who, which therefore has to stay untouched until the reply is built.
    const std::string& account = std::get<std::string>(who);
    const auto body = parseJsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const auto list = body->find("entries");
    if (list == body->end() || !list->is_array() || list->size() > kMaxEntriesPerPost)
        return jsonError(400, "entries must be a list of at most 25 entries", account);
    std::vector<HistoryEntry> entries;
    for (const auto& item : *list) {
        auto parsed = parseEntry(item);
        if (auto* why = std::get_if<std::string>(&parsed)) return jsonError(400, *why, account);
        entries.push_back(std::move(std::get<HistoryEntry>(parsed)));
    }
    auto added = ctx.store.addHistory(account, entries);
    if (!added) return storageFailure(ctx.log, "history", added.error());
    return jsonReply(200, json{{"ok", true}, {"added", added.value()}}, account);
}

// Numbers out of range are refused, not clamped: limit=101 answers 400 rather than a page of 100.
// The reply repeats the offset it used, which is 0 when the query names none.
ApiReply getHistory(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto query = parseQuery(req.target);
    if (!query) return jsonError(400, query.error(), account);
    const auto offset =
        queryNumber(query.value(), "offset", 0, 0, std::numeric_limits<std::int32_t>::max());
    const auto limit = queryNumber(query.value(), "limit", 20, 1, kMaxPage);
    if (!offset) return jsonError(400, "offset must be a whole number from 0", account);
    if (!limit) return jsonError(400, "limit must be a whole number from 1 to 100", account);
    auto page = ctx.store.history(account, *offset, *limit);
    if (!page) return storageFailure(ctx.log, "history", page.error());
    json rows = json::array();
    for (const auto& e : page->entries) rows.push_back(entryJson(e));
    return jsonReply(
        200, json{{"entries", std::move(rows)}, {"offset", *offset}, {"total", page->total}},
        account);
}

// Sums the tallies in one pass, then derives the expected counts and shapes the reply. An account
// without tallies still gets the full set of keys, with zero sums, an empty case list and each
// class at count 0.
ApiReply historyStats(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto tallies = ctx.store.historyTallies(account);
    if (!tallies) return storageFailure(ctx.log, "history stats", tallies.error());

    // Coins count as the player met them: spent on openings, shop purchases and contracts,
    // received from sales. An item received counts what selling it pays.
    struct PerKind {
        std::int64_t count = 0, spent = 0, value = 0;
    };
    struct PerCase {
        std::int64_t openings = 0, spent = 0, value = 0;
    };
    std::map<std::string, PerKind> kinds;
    std::map<std::int64_t, PerCase> cases;
    std::map<std::string, std::int64_t> counts;
    for (const HistoryTally& t : tallies->tallies) {
        PerKind& k = kinds[t.kind];
        k.count += t.count;
        // paid is added as it stands while each is multiplied by count, so paid has to be the
        // tally's total and each the price of one item. A sale tally with count 3 and each 100
        // adds 300 to the value.
        k.spent += t.paid;
        // A sale's value is the coins it brought already.
        const std::int64_t each = t.kind == "sale" ? t.each : saleValue(t.each);
        k.value += each * t.count;
        // Shop purchases, contracts and sales stop here, so the per-case figures and the rarity
        // counts describe openings alone.
        if (t.kind != "open") continue;
        PerCase& c = cases[t.caseNumber];
        c.openings += t.count;
        c.spent += t.paid;
        c.value += each * t.count;
        counts[t.rarity] += t.count;
    }
    // Indexing creates a zero record for a kind the player never used, so none of the four needs a
    // presence test.
    const PerKind opened = kinds["open"], bought = kinds["buy"], contracts = kinds["contract"],
                  sales = kinds["sale"];
    const std::int64_t openings = opened.count;
    const std::int64_t spent = opened.spent + bought.spent + contracts.spent + sales.spent;
    // Each opening of a rolled case is expected to give each class with its chance per cell.
    std::map<std::string, double> expected;
    for (const auto& cls : cellodds::kClasses) expected[std::string(cls.rarity)] = 0;
    // Openings of a case that is not rolled show up in the counts but add nothing to expected. For
    // a rolled one, 200 openings at a class chance of 0.1 would add 20 to that class, on top of
    // what other cases gave it.
    for (const auto& [number, c] : cases)
        if (cellodds::rolledCase(static_cast<int>(number)))
            for (int k = 0; k < static_cast<int>(cellodds::kClasses.size()); ++k)
                expected[std::string(cellodds::kClasses[static_cast<std::size_t>(k)].rarity)] +=
                    static_cast<double>(c.openings) * cellodds::classChance(k);
    json perCase = json::array();
    for (const auto& [number, c] : cases)
        perCase.push_back(
            {{"case", number}, {"openings", c.openings}, {"spent", c.spent}, {"value", c.value}});
    json rarities = json::array();
    // The fixed classes come first, in kClasses order, and are listed even at count 0, since
    // indexing counts with a missing rarity inserts a zero.
    for (const auto& cls : cellodds::kClasses) {
        const std::string r(cls.rarity);
        rarities.push_back({{"rarity", r}, {"count", counts[r]}, {"expected", expected[r]}});
    }
    // Rarity is free text in a post, so an opening may carry one outside kClasses. Such rarities
    // follow the classes with no expectation, so their openings still show.
    for (const auto& [r, n] : counts)
        if (cellodds::classOfRarity(r) < 0)
            rarities.push_back({{"rarity", r}, {"count", n}, {"expected", 0.0}});
    json best = nullptr;
    if (tallies->best) best = entryJson(*tallies->best);
    // net is coins received minus coins spent and ignores items still held: 500 from sales against
    // 800 spent gives -300. value covers items received, so sales are left out of it and appear
    // under received.
    return jsonReply(
        200,
        json{{"openings", openings},
             {"spent", spent},
             {"spent_on",
              {{"openings", opened.spent}, {"shop", bought.spent}, {"contracts", contracts.spent}}},
             {"value", opened.value + bought.value + contracts.value},
             {"value_from",
              {{"openings", opened.value}, {"shop", bought.value}, {"contracts", contracts.value}}},
             {"purchases", bought.count},
             {"contracts", contracts.count},
             {"sales", sales.count},
             {"received", sales.value},
             {"net", sales.value - spent},
             {"cases", std::move(perCase)},
             {"rarities", std::move(rarities)},
             {"best", std::move(best)}},
        account);
}

}  // namespace caseroll::server
