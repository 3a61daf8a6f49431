#include "state/save_data.hpp"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "state/pref_keys.hpp"

namespace caseroll {

namespace {

// Whether any of the eight bytes of w is below 0x20, a quote or a backslash: the bytes a JSON
// string may not hold as they are. Bytes from 0x80 up never match.
constexpr bool needsEscape(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
    return (control | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) != 0;
}

// Whether the text goes into JSON as it is, with no escape.
bool plain(std::string_view t) {
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, t.data() + i, 8);
        if (needsEscape(w)) return false;
    }
    for (; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 || c == '"' || c == '\\') return false;
    }
    return true;
}

// A plain writer into one buffer: the record's shape is fixed, so writing it by hand is several
// times faster than a general writer. Checked, each write makes room for its own worst case
// first; unchecked, the buffer is known to hold the whole record and no text needs an escape.
template <bool kChecked>
class Out {
public:
    explicit Out(std::size_t expected) { s_.resize(expected); }
    Out& raw(std::string_view t) {
        std::memcpy(room(t.size()), t.data(), t.size());
        n_ += t.size();
        return *this;
    }
    // A literal's length is known here, so its copy is a few moves.
    template <std::size_t N>
    Out& raw(const char (&t)[N]) {
        std::memcpy(room(N - 1), t, N - 1);
        n_ += N - 1;
        return *this;
    }
    Out& num(std::int32_t v) {
        char* p = room(kIntChars);
        n_ = static_cast<std::size_t>(std::to_chars(p, p + kIntChars, v).ptr - s_.data());
        return *this;
    }
    // A string's body, without its quotes: the callers' literals carry those.
    Out& body(std::string_view t) {
        if constexpr (!kChecked) return raw(t);
        char* out = room(t.size() * kEscapeChars);
        const char* in = t.data();
        const std::size_t n = t.size();
        std::size_t run = 0, i = 0;
        while (i < n) {
            // Eight bytes at a time past the bytes that need no escape, which is nearly all.
            std::uint64_t w;
            if (i + 8 <= n && (std::memcpy(&w, in + i, 8), !needsEscape(w))) {
                i += 8;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(in[i]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            std::memcpy(out, in + run, i - run);
            out += i - run;
            run = ++i;
            *out++ = '\\';
            switch (c) {
                case '"':
                case '\\':
                    *out++ = static_cast<char>(c);
                    break;
                case '\n':
                    *out++ = 'n';
                    break;
                case '\r':
                    *out++ = 'r';
                    break;
                case '\t':
                    *out++ = 't';
                    break;
                case '\b':
                    *out++ = 'b';
                    break;
                case '\f':
                    *out++ = 'f';
                    break;
                default: {
                    static constexpr char hex[] = "0123456789abcdef";
                    const char esc[5] = {'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    std::memcpy(out, esc, 5);
                    out += 5;
                }
            }
        }
        std::memcpy(out, in + run, n - run);
        out += n - run;
        n_ = static_cast<std::size_t>(out - s_.data());
        return *this;
    }
    Out& str(std::string_view t) { return raw("\"").body(t).raw("\""); }
    // The text keeps room past its end for the reader's padding, so reading it back needs no
    // padded copy.
    std::string take() {
        if (s_.size() < n_ + simdjson::SIMDJSON_PADDING) s_.resize(n_ + simdjson::SIMDJSON_PADDING);
        s_.resize(n_);
        return std::move(s_);
    }

private:
    static constexpr std::size_t kIntChars = 11;    // "-2147483648"
    static constexpr std::size_t kEscapeChars = 6;  // "\u001f"

    char* room(std::size_t k) {
        if constexpr (kChecked)
            if (s_.size() - n_ < k) s_.resize(std::max(2 * s_.size(), n_ + k));
        return s_.data() + n_;
    }

    std::string s_;
    std::size_t n_ = 0;
};

// Each reader leaves the field untouched when the value is null (as a missing key does), and
// reports false when the value is of the wrong kind.
using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

bool readInt(Element v, std::int32_t& out) {
    if (v.type() == Type::NULL_VALUE) return true;
    std::int64_t n = 0;
    if (v.get_int64().get(n) != simdjson::SUCCESS) return false;
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<std::int32_t>(n);
    return true;
}

bool readBool(Element v, bool& out) {
    if (v.type() == Type::NULL_VALUE) return true;
    return v.get_bool().get(out) == simdjson::SUCCESS;
}

bool readString(Element v, std::string& out) {
    if (v.type() == Type::NULL_VALUE) return true;
    std::string_view s;
    if (v.get_string().get(s) != simdjson::SUCCESS) return false;
    // Made whole rather than assigned: the fields start empty, and this skips the resizing path.
    out = std::string(s);
    return true;
}

enum class ItemKey { KnifeId, SpriteName, KnifePrice, Bought, StatTrack, Type, WeapName, Other };

template <std::size_t N>
bool is(std::string_view k, const char (&name)[N]) {
    return k.size() == N - 1 && std::memcmp(k.data(), name, N - 1) == 0;
}

// By length first, so each key is compared with one name of known length at most twice.
ItemKey itemKey(std::string_view k) {
    switch (k.size()) {
        case 4:
            return is(k, "type") ? ItemKey::Type : ItemKey::Other;
        case 6:
            return is(k, "bought") ? ItemKey::Bought : ItemKey::Other;
        case 7:
            return is(k, "knifeID") ? ItemKey::KnifeId : ItemKey::Other;
        case 8:
            return is(k, "weapName") ? ItemKey::WeapName : ItemKey::Other;
        case 9:
            return is(k, "stattrack") ? ItemKey::StatTrack : ItemKey::Other;
        case 10:
            if (is(k, "SpriteName")) return ItemKey::SpriteName;
            return is(k, "knifePrice") ? ItemKey::KnifePrice : ItemKey::Other;
        default:
            return ItemKey::Other;
    }
}

bool readItem(Element v, InvWeapon& it) {
    simdjson::dom::object obj;
    if (v.get_object().get(obj) != simdjson::SUCCESS) return false;
    for (auto field : obj) {
        bool ok = true;
        switch (itemKey(field.key)) {
            case ItemKey::KnifeId:
                ok = readInt(field.value, it.knifeID);
                break;
            case ItemKey::SpriteName:
                ok = readString(field.value, it.SpriteName);
                break;
            case ItemKey::KnifePrice:
                ok = readInt(field.value, it.knifePrice);
                break;
            case ItemKey::Bought:
                ok = readBool(field.value, it.bought);
                break;
            case ItemKey::StatTrack:
                ok = readBool(field.value, it.stattrack);
                break;
            case ItemKey::Type:
                ok = readString(field.value, it.type);
                break;
            case ItemKey::WeapName:
                ok = readString(field.value, it.weapName);
                break;
            case ItemKey::Other:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool readPromo(Element v, promolist& p) {
    simdjson::dom::object obj;
    if (v.get_object().get(obj) != simdjson::SUCCESS) return false;
    for (auto field : obj) {
        const std::string_view k = field.key;
        if (k == "boolean" && !readInt(field.value, p.boolean)) return false;
        if (k == "name" && !readString(field.value, p.name)) return false;
    }
    return true;
}

template <typename T, typename ReadOne>
bool readList(Element v, std::vector<T>& out, ReadOne readOne) {
    if (v.type() == Type::NULL_VALUE) return true;
    simdjson::dom::array arr;
    if (v.get_array().get(arr) != simdjson::SUCCESS) return false;
    // Each entry is read in its place: no entry is made twice or moved.
    out.clear();
    out.resize(arr.size());
    std::size_t i = 0;
    for (Element e : arr) {
        if (i == out.size()) out.emplace_back();
        if (!readOne(e, out[i++])) return false;
    }
    out.resize(i);
    return true;
}

template <bool kChecked>
std::string write(const SaveData& r, std::size_t expected) {
    Out<kChecked> o(expected);
    o.raw("{\"shopList\":[");
    for (std::size_t i = 0; i < r.shopList.size(); ++i) {
        const InvWeapon& it = r.shopList[i];
        // Each literal runs from one value to the next, quotes included.
        o.raw(i ? ",{\"knifeID\":" : "{\"knifeID\":").num(it.knifeID);
        o.raw(",\"SpriteName\":\"").body(it.SpriteName);
        o.raw("\",\"knifePrice\":").num(it.knifePrice);
        o.raw(it.bought ? ",\"bought\":true" : ",\"bought\":false");
        o.raw(it.stattrack ? ",\"stattrack\":true,\"type\":\""
                           : ",\"stattrack\":false,\"type\":\"");
        o.body(it.type).raw("\",\"weapName\":\"").body(it.weapName).raw("\"}");
    }
    o.raw("],\"promo\":[");
    for (std::size_t i = 0; i < r.promo.size(); ++i) {
        o.raw(i ? ",{\"boolean\":" : "{\"boolean\":").num(r.promo[i].boolean);
        o.raw(",\"name\":").str(r.promo[i].name).raw("}");
    }
    o.raw("],\"rank\":").num(r.rank);
    o.raw(",\"exp\":").num(r.exp);
    o.raw(",\"money\":").num(r.money);
    o.raw(",\"weaps\":").num(r.weaps);
    o.raw(",\"cases\":").num(r.cases);
    o.raw(",\"donate\":").num(r.donate);
    o.raw(",\"ads\":").num(r.ads);
    o.raw(",\"free\":").num(r.free);
    o.raw(",\"ban\":").num(r.ban);
    o.raw(",\"name\":").str(r.name);
    o.raw(",\"name2\":").str(r.name2);
    o.raw(",\"timetwelve\":").str(r.timetwelve).raw("}");
    return o.take();
}

}  // namespace

std::string toJson(const SaveData& r) {
    // The keys and numbers of an item take at most 122 bytes, a code's 31, the record's own
    // 230: with texts that need no escape, this is room for the whole record.
    std::size_t expected =
        512 + simdjson::SIMDJSON_PADDING + r.name.size() + r.name2.size() + r.timetwelve.size();
    bool asIs = plain(r.name) && plain(r.name2) && plain(r.timetwelve);
    for (const InvWeapon& it : r.shopList) {
        expected += 144 + it.SpriteName.size() + it.type.size() + it.weapName.size();
        asIs = asIs && plain(it.SpriteName) && plain(it.type) && plain(it.weapName);
    }
    for (const promolist& p : r.promo) {
        expected += 32 + p.name.size();
        asIs = asIs && plain(p.name);
    }
    return asIs ? write<false>(r, expected) : write<true>(r, expected);
}

struct RecordReader::Parser {
    // simdjson reads the record fastest of the libraries we measured (bench/bench_record).
    simdjson::dom::parser dom;
};

RecordReader::RecordReader() : parser_(std::make_unique<Parser>()) {}
RecordReader::~RecordReader() = default;

Result<SaveData> fromJson(std::string_view text) {
    RecordReader reader;
    return reader.read(text);
}

Result<SaveData> RecordReader::read(std::string_view text) {
    return read(text, true);
}

Result<SaveData> RecordReader::read(const std::string& text) {
    // A string with the padding's room past its end (as toJson leaves it) is read in place.
    return read(text, text.capacity() - text.size() < simdjson::SIMDJSON_PADDING);
}

Result<SaveData> RecordReader::read(std::string_view text, bool copy) {
    simdjson::dom::parser& parser = parser_->dom;
    Element doc;
    if (auto err = parser.parse(text.data(), text.size(), copy).get(doc); err != simdjson::SUCCESS)
        return Error{std::string("record is not JSON: ") + simdjson::error_message(err)};
    simdjson::dom::object obj;
    if (doc.get_object().get(obj) != simdjson::SUCCESS) return Error{"record is not a JSON object"};
    SaveData r;
    for (auto field : obj) {
        const std::string_view k = field.key;
        const Element v = field.value;
        bool ok = true;
        if (k == "shopList")
            ok = readList<InvWeapon>(v, r.shopList, readItem);
        else if (k == "promo")
            ok = readList<promolist>(v, r.promo, readPromo);
        else if (k == "rank")
            ok = readInt(v, r.rank);
        else if (k == "exp")
            ok = readInt(v, r.exp);
        else if (k == "money")
            ok = readInt(v, r.money);
        else if (k == "weaps")
            ok = readInt(v, r.weaps);
        else if (k == "cases")
            ok = readInt(v, r.cases);
        else if (k == "donate")
            ok = readInt(v, r.donate);
        else if (k == "ads")
            ok = readInt(v, r.ads);
        else if (k == "free")
            ok = readInt(v, r.free);
        else if (k == "ban")
            ok = readInt(v, r.ban);
        else if (k == "name")
            ok = readString(v, r.name);
        else if (k == "name2")
            ok = readString(v, r.name2);
        else if (k == "timetwelve")
            ok = readString(v, r.timetwelve);
        if (!ok)
            return Error{"record field '" + std::string(k) + "' has a value of the wrong kind"};
    }
    return r;
}

namespace {

enum class Kind { Count, Number, Flag, Text, List };

struct KeyKind {
    std::string_view key;
    Kind kind;
};

// Every key toJson writes; a count is a whole number that may not be negative.
constexpr KeyKind kRecordKeys[] = {
    {"shopList", Kind::List}, {"promo", Kind::List},     {"rank", Kind::Count},
    {"exp", Kind::Count},     {"money", Kind::Count},    {"weaps", Kind::Count},
    {"cases", Kind::Count},   {"donate", Kind::Count},   {"ads", Kind::Number},
    {"free", Kind::Number},   {"ban", Kind::Number},     {"name", Kind::Text},
    {"name2", Kind::Text},    {"timetwelve", Kind::Text}};
constexpr KeyKind kItemKeys[] = {{"knifeID", Kind::Number},   {"SpriteName", Kind::Text},
                                 {"knifePrice", Kind::Count}, {"bought", Kind::Flag},
                                 {"stattrack", Kind::Flag},   {"type", Kind::Text},
                                 {"weapName", Kind::Text}};
constexpr KeyKind kPromoKeys[] = {{"boolean", Kind::Number}, {"name", Kind::Text}};

std::string_view kindName(Kind k) {
    switch (k) {
        case Kind::Count:
            return "a whole number from 0 up";
        case Kind::Number:
            return "a whole number";
        case Kind::Flag:
            return "true or false";
        case Kind::Text:
            return "a text";
        case Kind::List:
            return "a list";
    }
    return "";
}

bool ofKind(Element v, Kind k) {
    std::int64_t n = 0;
    switch (k) {
        case Kind::Count:
        case Kind::Number:
            if (v.get_int64().get(n) != simdjson::SUCCESS || n < INT32_MIN || n > INT32_MAX)
                return false;
            return k == Kind::Number || n >= 0;
        case Kind::Flag:
            return v.type() == Type::BOOL;
        case Kind::Text:
            return v.type() == Type::STRING;
        case Kind::List:
            return v.type() == Type::ARRAY;
    }
    return false;
}

// The first key of `keys` that the object lacks or holds a value of another kind in.
template <std::size_t N, class Where>
Status checkKeys(simdjson::dom::object obj, const KeyKind (&keys)[N], const Where& where) {
    for (const KeyKind& k : keys) {
        Element v;
        if (obj.at_key(k.key).get(v) != simdjson::SUCCESS)
            return Error{where() + "has no '" + std::string(k.key) + "'"};
        if (!ofKind(v, k.kind))
            return Error{where() + "'" + std::string(k.key) + "' is not " +
                         std::string(kindName(k.kind))};
    }
    return Ok{};
}

template <std::size_t N>
Status checkEach(simdjson::dom::object record, std::string_view list, const KeyKind (&keys)[N]) {
    simdjson::dom::array items;
    if (record.at_key(list).get(items) != simdjson::SUCCESS)
        return Error{"no " + std::string(list)};
    std::size_t i = 0;
    for (Element e : items) {
        // The place is spelled out only for an error: a record may hold 100,000 items.
        const auto where = [&] { return std::string(list) + "[" + std::to_string(i) + "] "; };
        simdjson::dom::object obj;
        if (e.get_object().get(obj) != simdjson::SUCCESS)
            return Error{where() + "is not an object"};
        if (Status st = checkKeys(obj, keys, where); !st) return st;
        ++i;
    }
    return Ok{};
}

}  // namespace

Status checkRecord(std::string_view text) {
    simdjson::dom::parser parser;
    Element doc;
    if (auto err = parser.parse(text.data(), text.size()).get(doc); err != simdjson::SUCCESS)
        return Error{std::string("the record is not JSON: ") + simdjson::error_message(err)};
    simdjson::dom::object obj;
    if (doc.get_object().get(obj) != simdjson::SUCCESS)
        return Error{"the record is not a JSON object"};
    if (Status st = checkKeys(obj, kRecordKeys, [] { return std::string("the record "); }); !st)
        return st;
    if (Status st = checkEach(obj, "shopList", kItemKeys); !st) return st;
    return checkEach(obj, "promo", kPromoKeys);
}

Result<long long> parseRevision(std::string_view text) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
    if (!digits || ec != std::errc() || end != text.data() + text.size() || n > kMaxRevision)
        return Error{"the revision '" + std::string(text.substr(0, 32)) +
                     "' is not a whole number from 0 to 2^53 - 1"};
    return n;
}

SaveData makeRecord(const PreferenceStore& prefs, const std::vector<InvWeapon>& items,
                    const std::vector<promolist>& promo) {
    SaveData r;
    r.shopList.reserve(items.size());
    for (const auto& it : items)
        if (!it.bought) r.shopList.push_back(it);
    r.promo = promo;
    r.rank = prefs.getInt(keys::Rank);
    r.exp = prefs.getInt(keys::Exp);
    r.money = prefs.getInt(keys::Coins);
    r.weaps = prefs.getInt(keys::WeapCount);
    r.cases = prefs.getInt(keys::CaseCount);
    r.name = prefs.getString(keys::username);
    r.name2 = prefs.getString(keys::AnotherName);
    r.donate = prefs.getInt(keys::donate);
    r.ads = prefs.getInt(keys::noads);
    r.free = prefs.getInt(keys::Free);
    r.timetwelve = prefs.getString(keys::BuyMoment);
    r.ban = prefs.exists(keys::Ban) ? 1 : 0;
    return r;
}

}  // namespace caseroll
