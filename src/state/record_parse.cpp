#include "state/record_parse.hpp"

#include <simdjson.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/util/utf8.hpp"

namespace caseroll {

namespace {

// As deep as a general parser lets a document nest.
constexpr int kMaxDepth = 1024;

// Name is a text held as an item's name.
enum class Kind { Count, Number, Flag, Text, Name, List };

struct KeyKind {
    std::string_view key;
    Kind kind;
};

// Every key the writer writes, in its order; a count is a whole number that may not be negative.
constexpr KeyKind kRecordKeys[] = {
    {"shopList", Kind::List}, {"promo", Kind::List},     {"rank", Kind::Count},
    {"exp", Kind::Count},     {"money", Kind::Count},    {"weaps", Kind::Count},
    {"cases", Kind::Count},   {"donate", Kind::Count},   {"ads", Kind::Number},
    {"free", Kind::Number},   {"ban", Kind::Number},     {"name", Kind::Text},
    {"name2", Kind::Text},    {"timetwelve", Kind::Text}};
constexpr KeyKind kItemKeys[] = {{"knifeID", Kind::Number},   {"SpriteName", Kind::Name},
                                 {"knifePrice", Kind::Count}, {"bought", Kind::Flag},
                                 {"stattrack", Kind::Flag},   {"type", Kind::Text},
                                 {"weapName", Kind::Name}};
constexpr KeyKind kPromoKeys[] = {{"boolean", Kind::Number}, {"name", Kind::Text}};

constexpr int kShopList = 0, kPromo = 1;

std::string_view kindName(Kind k) {
    switch (k) {
        case Kind::Count:
            return "a whole number from 0 up";
        case Kind::Number:
            return "a whole number";
        case Kind::Flag:
            return "true or false";
        case Kind::Text:
        case Kind::Name:
            return "a text";
        case Kind::List:
            return "a list";
    }
    return "";
}

// The place of `key` in `keys`, or -1; the writer's order makes `likely` the place nearly always.
template <std::size_t N>
int indexOf(const KeyKind (&keys)[N], std::string_view key, int likely) {
    if (likely < static_cast<int>(N) && keys[likely].key == key) return likely;
    for (std::size_t i = 0; i < N; ++i)
        if (keys[i].key == key) return static_cast<int>(i);
    return -1;
}

// What one object of the record held of the keys it should: seen, and seen with a value of the
// wrong kind. A key may come twice; the last value is read and every one is checked.
template <std::size_t N>
struct Seen {
    bool seen[N] = {};
    bool wrong[N] = {};
    // The first fault in key order, as "has no 'k'" or "'k' is not ...", after `where`.
    std::string fault(const KeyKind (&keys)[N], std::string_view where) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (!seen[i]) return std::string(where) + "has no '" + std::string(keys[i].key) + "'";
            if (wrong[i])
                return std::string(where) + "'" + std::string(keys[i].key) + "' is not " +
                       std::string(kindName(keys[i].kind));
        }
        return {};
    }
    bool whole() const {
        for (std::size_t i = 0; i < N; ++i)
            if (!seen[i] || wrong[i]) return false;
        return true;
    }
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;

// The high bit of each of the eight bytes of w that is below 0x20, a quote or a backslash. The
// lowest one set marks the first such byte exactly.
constexpr std::uint64_t specialBytes(std::uint64_t w) {
    const auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;
    return control | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\'));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Number {
    // A whole number that fits in 64 bits; anything else is a number of another kind.
    bool whole = false;
    std::int64_t value = 0;
};

// The text's syntax is the general one (any JSON document is read through); the record's shape
// is checked as it is read.
class Parser {
public:
    Parser(std::string_view text, RecordCheck check)
        : p_(text.data()), end_(text.data() + text.size()), whole_(check == RecordCheck::Whole) {}

    Result<SaveData> run() {
        SaveData r;
        if (!document(r)) return Error{prefix() + "is not JSON: " + why_};
        if (notObject_) return Error{prefix() + "is not a JSON object"};
        if (whole_) {
            if (std::string f = top_.fault(kRecordKeys, "the record "); !f.empty()) return Error{f};
            if (!itemFault_.empty()) return Error{itemFault_};
            if (!promoFault_.empty()) return Error{promoFault_};
        } else if (!looseFault_.empty()) {
            return Error{"record field '" + looseFault_ + "' has a value of the wrong kind"};
        }
        return r;
    }

private:
    std::string prefix() const { return whole_ ? "the record " : "record "; }

    bool fail(const char* why) {
        if (!why_) why_ = why;
        return false;
    }
    bool more() const { return p_ < end_; }
    void ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // After whitespace, the next byte is c, taken.
    bool take(char c) {
        ws();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool document(SaveData& r) {
        if (!simdjson::validate_utf8(p_, static_cast<std::size_t>(end_ - p_)))
            return fail("it is not UTF-8");
        ws();
        if (!more()) return fail("it is empty");
        if (*p_ == '{') {
            if (!record(r)) return false;
        } else {
            if (!skipValue(0)) return false;
            notObject_ = true;
        }
        ws();
        return more() ? fail("text follows the end of the document") : true;
    }

    // A value the record does not read, checked for syntax only.
    bool skipValue(int depth) {
        if (!more()) return fail("it ends where a value should be");
        switch (*p_) {
            case '{':
                return skipObject(depth + 1);
            case '[':
                return skipArray(depth + 1);
            case '"':
                return string(nullptr);
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default: {
                Number n;
                return number(n);
            }
        }
    }

    bool skipObject(int depth) {
        if (depth > kMaxDepth) return fail("it nests too deep");
        ++p_;
        if (take('}')) return true;
        do {
            ws();
            if (!more() || *p_ != '"') return fail("an object's key is not a text");
            if (!string(nullptr)) return false;
            if (!take(':')) return fail("a key has no colon after it");
            ws();
            if (!skipValue(depth)) return false;
        } while (take(','));
        return take('}') ? true : fail("an object is not closed");
    }

    bool skipArray(int depth) {
        if (depth > kMaxDepth) return fail("it nests too deep");
        ++p_;
        if (take(']')) return true;
        do {
            ws();
            if (!skipValue(depth)) return false;
        } while (take(','));
        return take(']') ? true : fail("a list is not closed");
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return fail("a value is not JSON");
        p_ += word.size();
        return true;
    }

    bool number(Number& n) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (!more() || !isDigit(*p_)) return fail("a value is not JSON");
        std::uint64_t magnitude = 0;
        bool over = false;
        if (*p_ == '0') {
            ++p_;
        } else {
            for (; more() && isDigit(*p_); ++p_) {
                const unsigned d = static_cast<unsigned>(*p_ - '0');
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                    over = true;
                else
                    magnitude = magnitude * 10 + d;
            }
        }
        bool whole = true;
        if (more() && *p_ == '.') {
            ++p_;
            if (!more() || !isDigit(*p_)) return fail("a number has no digits after its point");
            while (more() && isDigit(*p_)) ++p_;
            whole = false;
        }
        if (more() && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (more() && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!more() || !isDigit(*p_)) return fail("a number's exponent has no digits");
            while (more() && isDigit(*p_)) ++p_;
            whole = false;
        }
        // A whole number past 64 bits is refused, as a general parser refuses it.
        if (whole && over) return fail("a number is out of range");
        if (!whole) {
            // Held as a double, it must be a finite one.
            double d = 0;
            const auto [end, ec] = std::from_chars(start, p_, d);
            if (ec != std::errc() || end != p_ || !std::isfinite(d))
                return fail("a number is out of range");
            return true;
        }
        constexpr std::uint64_t kMost = std::numeric_limits<std::int64_t>::max();
        if (negative && magnitude > kMost + 1) return fail("a number is out of range");
        if (!negative && magnitude > kMost) return true;
        n.whole = true;
        n.value = negative ? static_cast<std::int64_t>(0 - magnitude)
                           : static_cast<std::int64_t>(magnitude);
        return true;
    }

    // A text at p_ (on its opening quote), unescaped into `out` when there is one.
    bool string(std::string* out) {
        const char* run = ++p_;
        bool escaped = false;
        for (;;) {
            // Eight bytes at a time past the bytes that need no attention, which is nearly all.
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p_, 8);
                const std::uint64_t special = specialBytes(w);
                if (special) {
                    p_ += std::countr_zero(special) >> 3;
                    break;
                }
                p_ += 8;
            }
            while (more() && static_cast<unsigned char>(*p_) >= 0x20 && *p_ != '"' && *p_ != '\\')
                ++p_;
            if (!more()) return fail("a text is not closed");
            const char c = *p_;
            if (c == '"') {
                if (out) {
                    // Made whole rather than assigned: the fields start empty, and this skips
                    // the resizing path.
                    if (escaped)
                        out->append(run, p_);
                    else
                        *out = std::string(run, p_);
                }
                ++p_;
                sawEscape_ = escaped;
                return true;
            }
            if (c != '\\') return fail("a text holds a control character");
            if (out) {
                if (!escaped) out->clear();
                out->append(run, p_);
            }
            escaped = true;
            if (!escape(out)) return false;
            run = p_;
        }
    }

    // One escape at p_ (on its backslash).
    bool escape(std::string* out) {
        ++p_;
        if (!more()) return fail("a text is not closed");
        const char c = *p_++;
        char plain = 0;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                plain = c;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("a text holds half a character");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        return fail("a text holds half a character");
                    p_ += 2;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail("a text holds half a character");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out) appendUtf8(*out, cp);
                return true;
            }
            default:
                return fail("a text holds an unknown escape");
        }
        if (out) *out += plain;
        return true;
    }

    bool hex4(std::uint32_t& cp) {
        if (end_ - p_ < 4) return fail("a text is not closed");
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(*p_++);
            if (v < 0) return fail("a text holds a bad escape");
            cp = cp << 4 | static_cast<std::uint32_t>(v);
        }
        return true;
    }

    // An object's key, read in place when it holds no escape.
    bool key(std::string_view& k) {
        ws();
        if (!more() || *p_ != '"') return fail("an object's key is not a text");
        const char* start = p_ + 1;
        const char* q = start;
        while (q < end_ && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) ++q;
        if (q < end_ && *q == '"') {
            k = std::string_view(start, static_cast<std::size_t>(q - start));
            p_ = q + 1;
        } else {
            if (!string(&keyText_)) return false;
            k = keyText_;
        }
        return take(':') ? true : fail("a key has no colon after it");
    }

    // The fields: each sets `wrong` for a value of another kind (and, under Whole, for null,
    // which stands for no value) and leaves the field as it was. Only syntax makes them false.
    bool intField(std::int32_t& out, bool count, bool& wrong, int depth) {
        ws();
        if (!more()) return fail("it ends where a value should be");
        if (*p_ == '-' || isDigit(*p_)) {
            Number n;
            if (!number(n)) return false;
            if (!n.whole || n.value < INT32_MIN || n.value > INT32_MAX ||
                (count && whole_ && n.value < 0)) {
                wrong = true;
                return true;
            }
            out = static_cast<std::int32_t>(n.value);
            return true;
        }
        return other(wrong, depth);
    }

    bool flagField(bool& out, bool& wrong, int depth) {
        ws();
        if (!more()) return fail("it ends where a value should be");
        if (*p_ == 't' || *p_ == 'f') {
            const bool value = *p_ == 't';
            if (!literal(value ? "true" : "false")) return false;
            out = value;
            return true;
        }
        return other(wrong, depth);
    }

    bool textField(std::string& out, bool& wrong, int depth) {
        ws();
        if (!more()) return fail("it ends where a value should be");
        if (*p_ == '"') return string(&out);
        return other(wrong, depth);
    }

    bool nameField(ItemText& out, bool& wrong, int depth) {
        ws();
        if (!more()) return fail("it ends where a value should be");
        if (*p_ == '"') return name(out);
        return other(wrong, depth);
    }

    // A text read into an item's name: straight from the record's text when it holds no
    // escape, which is nearly always.
    bool name(ItemText& out) {
        const char* start = p_;
        if (!string(nullptr)) return false;
        if (!sawEscape_) {
            out = std::string_view(start + 1, static_cast<std::size_t>(p_ - start - 2));
            return true;
        }
        p_ = start;
        unescaped_.clear();
        string(&unescaped_);
        out = unescaped_;
        return true;
    }

    // A value not of the field's kind: null passes when loose, anything else is wrong.
    bool other(bool& wrong, int depth) {
        if (*p_ == 'n' && !whole_) return literal("null");
        wrong = true;
        return skipValue(depth);
    }

    bool field(Kind kind, void* target, bool& wrong, int depth) {
        switch (kind) {
            case Kind::Count:
            case Kind::Number:
                return intField(*static_cast<std::int32_t*>(target), kind == Kind::Count, wrong,
                                depth);
            case Kind::Flag:
                return flagField(*static_cast<bool*>(target), wrong, depth);
            case Kind::Text:
                return textField(*static_cast<std::string*>(target), wrong, depth);
            case Kind::Name:
                return nameField(*static_cast<ItemText*>(target), wrong, depth);
            case Kind::List:
                break;
        }
        return skipValue(depth);
    }

    static void* slot(SaveData& r, int i) {
        switch (i) {
            case 2:
                return &r.rank;
            case 3:
                return &r.exp;
            case 4:
                return &r.money;
            case 5:
                return &r.weaps;
            case 6:
                return &r.cases;
            case 7:
                return &r.donate;
            case 8:
                return &r.ads;
            case 9:
                return &r.free;
            case 10:
                return &r.ban;
            case 11:
                return &r.name;
            case 12:
                return &r.name2;
            case 13:
                return &r.timetwelve;
        }
        return nullptr;
    }

    void looseFault(std::string_view key) {
        if (looseFault_.empty()) looseFault_ = std::string(key);
    }

    bool record(SaveData& r) {
        constexpr int depth = 1;
        ++p_;
        if (take('}')) return true;
        int likely = 0;
        do {
            std::string_view k;
            if (!key(k)) return false;
            const int i = indexOf(kRecordKeys, k, likely);
            if (i >= 0) likely = i + 1;
            bool wrong = false;
            bool ok = true;
            if (i < 0) {
                ws();
                ok = skipValue(depth);
            } else if (i == kShopList) {
                ok = list(r.shopList, wrong, depth, "shopList", true,
                          [this](InvWeapon& it, int d) { return item(it, d); });
            } else if (i == kPromo) {
                ok = list(r.promo, wrong, depth, "promo", false,
                          [this](promolist& p, int d) { return promo(p, d); });
            } else {
                ok = field(kRecordKeys[i].kind, slot(r, i), wrong, depth);
            }
            if (!ok) return false;
            if (i >= 0) {
                top_.seen[i] = true;
                if (wrong) {
                    top_.wrong[i] = true;
                    looseFault(kRecordKeys[i].key);
                }
            }
        } while (take(','));
        return take('}') ? true : fail("an object is not closed");
    }

    // A list of items or codes, read in place of the one before.
    template <typename T, typename ReadOne>
    bool list(std::vector<T>& out, bool& wrong, int depth, std::string_view name, bool large,
              ReadOne readOne) {
        ws();
        if (!more()) return fail("it ends where a value should be");
        if (*p_ != '[') return other(wrong, depth);
        if (depth + 1 > kMaxDepth) return fail("it nests too deep");
        ++p_;
        out.clear();
        // An item takes a hundred bytes or more as the writer writes it.
        if (large) out.reserve(static_cast<std::size_t>(end_ - p_) / 128);
        if (take(']')) return true;
        listName_ = name;
        index_ = 0;
        do {
            ws();
            if (!more()) return fail("it ends where a value should be");
            if (*p_ == '{') {
                T& one = out.emplace_back();
                if (!readOne(one, depth + 1)) return false;
            } else {
                if (!skipValue(depth + 1)) return false;
                looseFault(name);
                elementFault(" is not an object");
            }
            ++index_;
        } while (take(','));
        return take(']') ? true : fail("a list is not closed");
    }

    // The place of the element being read, for an error: spelled out only then, since a record
    // may hold 100,000 items.
    std::string where() const {
        return std::string(listName_) + "[" + std::to_string(index_) + "]";
    }

    void elementFault(std::string_view what) {
        std::string& fault = listName_ == "shopList" ? itemFault_ : promoFault_;
        if (fault.empty()) fault = where() + std::string(what);
    }

    template <std::size_t N, typename Slot>
    bool object(const KeyKind (&keys)[N], int depth, Slot slotOf, std::string_view listName) {
        ++p_;
        Seen<N> seen;
        int likely = 0;
        if (!take('}')) {
            do {
                std::string_view k;
                if (!key(k)) return false;
                const int i = indexOf(keys, k, likely);
                if (i >= 0) likely = i + 1;
                if (i < 0) {
                    ws();
                    if (!skipValue(depth)) return false;
                    continue;
                }
                bool wrong = false;
                if (!field(keys[i].kind, slotOf(i), wrong, depth)) return false;
                seen.seen[i] = true;
                seen.wrong[i] = seen.wrong[i] || wrong;
                if (wrong) looseFault(listName);
            } while (take(','));
            if (!take('}')) return fail("an object is not closed");
        }
        if (whole_ && !seen.whole()) {
            std::string& fault = listName == "shopList" ? itemFault_ : promoFault_;
            if (fault.empty()) fault = seen.fault(keys, where() + " ");
        }
        return true;
    }

    // The literal `s` at p_, taken; its length is known here, so the compare is a few loads.
    template <std::size_t N>
    bool lit(const char (&s)[N]) {
        constexpr std::size_t n = N - 1;
        if (static_cast<std::size_t>(end_ - p_) < n) return false;
        if constexpr (n >= 8 && n <= 16) {
            // Two loads that overlap cover it.
            std::uint64_t a, b, c, d;
            std::memcpy(&a, p_, 8);
            std::memcpy(&b, s, 8);
            std::memcpy(&c, p_ + n - 8, 8);
            std::memcpy(&d, s + n - 8, 8);
            if (((a ^ b) | (c ^ d)) != 0) return false;
        } else if (std::memcmp(p_, s, n) != 0) {
            return false;
        }
        p_ += n;
        return true;
    }

    // A whole number of the field's range as the writer writes it, or false with p_ anywhere.
    bool plainInt(std::int32_t& out, bool count) {
        const char* q = p_;
        const bool negative = q < end_ && *q == '-';
        if (negative && (count && whole_)) return false;
        q += negative;
        const char* digits = q;
        std::int64_t v = 0;
        // At most ten digits: every 32-bit number, and no 64-bit overflow.
        for (; q < end_ && isDigit(*q) && q - digits < 10; ++q) v = v * 10 + (*q - '0');
        const std::ptrdiff_t n = q - digits;
        // A leading zero, an eleventh digit, a fraction or an exponent: the general path.
        if (n == 0 || (*digits == '0' && n > 1) ||
            (q < end_ && (isDigit(*q) || *q == '.' || *q == 'e' || *q == 'E')))
            return false;
        if (negative) v = -v;
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<std::int32_t>(v);
        p_ = q;
        return true;
    }

    bool plainFlag(bool& out) {
        if (lit("true")) {
            out = true;
            return true;
        }
        if (lit("false")) {
            out = false;
            return true;
        }
        return false;
    }

    bool plainText(std::string& out) { return more() && *p_ == '"' && string(&out); }
    bool plainName(ItemText& out) { return more() && *p_ == '"' && name(out); }

    // An item exactly as the writer writes it: its keys in order, no spaces, each value of its
    // kind. Anything else is read by the general path from the item's start.
    bool plainItem(InvWeapon& it) {
        return lit("{\"knifeID\":") && plainInt(it.knifeID, false) && lit(",\"SpriteName\":") &&
               plainName(it.SpriteName) && lit(",\"knifePrice\":") &&
               plainInt(it.knifePrice, true) && lit(",\"bought\":") && plainFlag(it.bought) &&
               lit(",\"stattrack\":") && plainFlag(it.stattrack) && lit(",\"type\":") &&
               plainText(it.type) && lit(",\"weapName\":") && plainName(it.weapName) && lit("}");
    }

    bool item(InvWeapon& it, int depth) {
        const char* start = p_;
        if (plainItem(it)) return true;
        // A syntax fault stays one on the general path; it is reported from there.
        why_ = nullptr;
        p_ = start;
        it = InvWeapon();
        return object(
            kItemKeys, depth,
            [&it](int i) -> void* {
                switch (i) {
                    case 0:
                        return &it.knifeID;
                    case 1:
                        return &it.SpriteName;
                    case 2:
                        return &it.knifePrice;
                    case 3:
                        return &it.bought;
                    case 4:
                        return &it.stattrack;
                    case 5:
                        return &it.type;
                    default:
                        return &it.weapName;
                }
            },
            "shopList");
    }

    bool promo(promolist& p, int depth) {
        return object(
            kPromoKeys, depth,
            [&p](int i) -> void* { return i == 0 ? static_cast<void*>(&p.boolean) : &p.name; },
            "promo");
    }

    const char* p_;
    const char* end_;
    const bool whole_;
    const char* why_ = nullptr;
    bool notObject_ = false;
    Seen<std::size(kRecordKeys)> top_;
    std::string looseFault_, itemFault_, promoFault_;
    std::string_view listName_;
    std::size_t index_ = 0;
    std::string keyText_;
    bool sawEscape_ = false;
    std::string unescaped_;
};

}  // namespace

Result<SaveData> parseRecord(std::string_view text, RecordCheck check) {
    return Parser(text, check).run();
}

}  // namespace caseroll
