#include "state/save_data.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "state/pref_keys.hpp"
#include "state/record_parse.hpp"

namespace caseroll {

namespace {

// The high bit of each of the eight bytes of w that is below 0x20, a quote or a backslash: the
// bytes a JSON string may not hold as they are. Bytes from 0x80 up never match. Above a byte
// that matches, others may be marked that do not; whether any matches is exact.
constexpr std::uint64_t escapeBytes(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
    return control | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'));
}

constexpr bool needsEscape(std::uint64_t w) {
    return escapeBytes(w) != 0;
}

bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// A plain writer into one buffer: the record's shape is fixed, so writing it by hand is several
// times faster than a general writer. Checked, each write makes room for its own worst case
// first; unchecked, the buffer is known to hold the whole record if no text needs an escape,
// and each text is copied as it is while that is checked: escaped() tells whether one did.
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
        if constexpr (!kChecked) {
            // One pass over the text, copying and checking eight bytes at a time.
            char* out = s_.data() + n_;
            const char* in = t.data();
            const std::size_t n = t.size();
            std::size_t i = 0;
            std::uint64_t marks = 0;
            for (; i + 8 <= n; i += 8) {
                std::uint64_t w;
                std::memcpy(&w, in + i, 8);
                marks |= escapeBytes(w);
                std::memcpy(out + i, &w, 8);
            }
            for (; i < n; ++i) {
                marks |= needsEscape(static_cast<unsigned char>(in[i]));
                out[i] = in[i];
            }
            escaped_ = escaped_ || marks != 0;
            n_ += n;
            return *this;
        }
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
    std::string take() {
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
    bool escaped_ = false;

public:
    bool escaped() const { return escaped_; }
};

// The text, or nothing when written unchecked and a text needed an escape.
template <bool kChecked>
std::optional<std::string> write(const SaveData& r, std::size_t expected) {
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
    if (o.escaped()) return std::nullopt;
    return o.take();
}

}  // namespace

std::string toJson(const SaveData& r) {
    // The keys and numbers of an item take at most 122 bytes, a code's 31, the record's own
    // 230: with texts that need no escape, this is room for the whole record.
    std::size_t expected = 512 + r.name.size() + r.name2.size() + r.timetwelve.size();
    for (const InvWeapon& it : r.shopList)
        expected += 144 + it.SpriteName.size() + it.type.size() + it.weapName.size();
    for (const promolist& p : r.promo) expected += 32 + p.name.size();
    // Nearly always no text needs an escape; when one does, the record is written again.
    if (std::optional<std::string> text = write<false>(r, expected)) return std::move(*text);
    return std::move(*write<true>(r, expected));
}

Result<SaveData> fromJson(std::string_view text) {
    return parseRecord(text, RecordCheck::Loose);
}

Result<SaveData> readWholeRecord(std::string_view text) {
    return parseRecord(text, RecordCheck::Whole);
}

Status checkRecord(std::string_view text) {
    if (Result<SaveData> r = readWholeRecord(text); !r) return Error{r.error()};
    return Ok{};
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
