/*
 * Turns an outbox entry into JSON text and back, and computes a digest of a record's text.
 * Encoding leaves out the optional parts that are not set, and decoding reads their absence as the
 * default value. Decoding is strict: one bad part refuses the whole outbox with an error, so a
 * caller does not get a half-read entry. History actions are passed through as JSON text, which
 * the recorder searches and posts.
 */
#include "net/outbox.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "state/save_data.hpp"

namespace caseroll {

namespace {

constexpr int kFormat = 1;

}  // namespace

// Returns 16 lowercase hex digits, padded with zeros on the left. The multiplication is meant to
// wrap at 64 bits, which unsigned arithmetic defines.
std::string recordDigest(std::string_view record) {
    // FNV-1a: the same text gives the same digest in every build.
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : record) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the digest would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills the digits from the right, lowest four bits first: a value of 0x1f puts 'f' at index
    // 15 and '1' at index 14.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 15];
    return out;
}

// The ordered JSON type writes the fields in the order they are set here. A new field must also be
// read in decodeOutbox(), which ignores keys it does not know.
std::string encodeOutbox(const OutboxEntry& e) {
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["account"] = e.account;
    j["revision"] = e.revision;
    if (e.record) j["record"] = *e.record;
    if (!e.orders.empty()) j["orders"] = e.orders;
    if (e.base) j["base"] = *e.base;
    // A posted revision of 0 stands for none, so the digest is written only together with a
    // positive revision.
    if (e.posted > 0) j["posted"] = {{"revision", e.posted}, {"digest", e.postedDigest}};
    if (const auto& o = e.opening) {
        j["opening"] = {{"case", o->caseNumber},     {"sprite", o->sprite},
                        {"rarity", o->rarity},       {"name", o->name},
                        {"stattrack", o->stattrack}, {"sellcost", o->sellcost},
                        {"cases", o->cases},         {"exp", o->exp}};
        if (o->paid > 0) j["opening"]["paid"] = o->paid;
        if (!o->historyId.empty()) j["opening"]["history_id"] = o->historyId;
        // The nonce decides whether the seed data is written; seed texts without a nonce are left
        // out.
        if (o->nonce)
            j["opening"]["fair"] = {
                {"nonce", *o->nonce}, {"client_seed", o->clientSeed}, {"seed_hash", o->seedHash}};
    }
    if (!e.history.empty()) {
        auto& list = j["history"] = nlohmann::ordered_json::array();
        for (const KeptAction& a : e.history) {
            auto entry = nlohmann::ordered_json::parse(a.entry, nullptr, false);
            // An action whose text does not parse is skipped, so that it does not cost the rest of
            // the outbox.
            if (entry.is_discarded()) continue;
            list.push_back({{"account", a.account}, {"entry", std::move(entry)}});
        }
    }
    return j.dump();
}

// Missing required keys and wrong types make at() and get() throw, and the catch below turns that
// into an Error. Only the checks on values need their own returns.
Result<OutboxEntry> decodeOutbox(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Error{"not a readable outbox"};
    try {
        if (j.at("format").get<int>() != kFormat) return Error{"an outbox of another format"};
        OutboxEntry e;
        e.account = j.at("account").get<std::string>();
        if (e.account.empty()) return Error{"an outbox without its account"};
        const auto& revision = j.at("revision");
        // A float or a number past 2^63 would not come back as the revision written.
        if (!revision.is_number_integer() ||
            (revision.is_number_unsigned() && revision.get<std::uint64_t>() > kMaxRevision) ||
            revision.get<long long>() < 0 || revision.get<long long>() > kMaxRevision)
            return Error{"its revision " + revision.dump() +
                         " is not a whole number from 0 to 2^53 - 1"};
        e.revision = revision.get<long long>();
        if (j.contains("record")) {
            e.record = j.at("record").get<std::string>();
            // Only a whole record may stand in for the server's.
            if (Status st = checkRecord(*e.record); !st)
                return Error{"its record is refused: " + st.error()};
        }
        if (j.contains("base")) {
            // The base is kept apart from a missing one: 0 is a valid base, while an absent key
            // leaves e.base unset.
            const auto& base = j.at("base");
            if (!base.is_number_integer() || base.get<long long>() < 0 ||
                base.get<long long>() > kMaxRevision)
                return Error{"its base revision " + base.dump() + " is out of range"};
            e.base = base.get<long long>();
        }
        if (j.contains("posted")) {
            e.posted = j.at("posted").at("revision").get<long long>();
            e.postedDigest = j.at("posted").at("digest").get<std::string>();
        }
        if (j.contains("orders")) e.orders = j.at("orders").get<std::vector<std::string>>();
        if (j.contains("opening")) {
            const auto& o = j.at("opening");
            PendingOpening p;
            p.caseNumber = o.at("case").get<int>();
            p.sprite = o.at("sprite").get<std::string>();
            p.rarity = o.at("rarity").get<std::string>();
            p.name = o.at("name").get<std::string>();
            p.stattrack = o.at("stattrack").get<bool>();
            p.sellcost = o.at("sellcost").get<int>();
            p.cases = o.at("cases").get<int>();
            p.exp = o.at("exp").get<int>();
            // An absent "paid" reads as 0 and an absent "history_id" as empty, matching what
            // encodeOutbox() leaves out.
            p.paid = o.value("paid", 0LL);
            if (p.paid < 0) return Error{"an opening paid with a negative amount"};
            p.historyId = o.value("history_id", std::string());
            // Outboxes written before openings carried their seed have none.
            if (o.contains("fair")) {
                const auto& f = o.at("fair");
                p.nonce = f.at("nonce").get<std::uint64_t>();
                p.clientSeed = f.at("client_seed").get<std::string>();
                p.seedHash = f.at("seed_hash").get<std::string>();
            }
            e.opening = std::move(p);
        }
        if (j.contains("history")) {
            for (const auto& a : j.at("history")) {
                const auto& entry = a.at("entry");
                // The recorder tells actions apart by this id when it restores them, so an entry
                // without one is refused.
                if (!entry.is_object() || !entry.contains("id") || !entry.at("id").is_string())
                    return Error{"a history action without its id"};
                // The compact dump matters: the recorder's holds() looks for "id": followed
                // directly by the value.
                e.history.push_back(
                    {a.at("account").get<std::string>(),
                     entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            }
        }
        return e;
    } catch (const nlohmann::json::exception& ex) {
        return Error{std::string("a damaged outbox: ") + ex.what()};
    }
}

}  // namespace caseroll
