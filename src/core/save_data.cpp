/*
 * Turns the player record into JSON text and back, and gathers a record from the preference keys.
 * Writing follows the field order of SaveData, while reading looks each key up by name, so the
 * order in a stored text does not matter. Reading either yields a whole record or an error, never
 * a half-filled one.
 */
#include "core/save_data.hpp"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/pref_keys.hpp"

namespace caseroll {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along because a string_view need not end in a zero byte.
void key(Writer& w, std::string_view k) { w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }
void str(Writer& w, const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

// These key names must stay equal to the ones fromJson asks for. A missing key is no error there,
// so a name changed on one side only would load as the default value without any sign.
void writeItem(Writer& w, const InvWeapon& it) {
    w.StartObject();
    key(w, "knifeID");
    w.Int(it.knifeID);
    key(w, "SpriteName");
    str(w, it.SpriteName);
    key(w, "knifePrice");
    w.Int(it.knifePrice);
    key(w, "bought");
    w.Bool(it.bought);
    key(w, "stattrack");
    w.Bool(it.stattrack);
    key(w, "type");
    str(w, it.type);
    key(w, "weapName");
    str(w, it.weapName);
    w.EndObject();
}

// Each reader leaves the field untouched when the key is missing or null, and reports false
// when the value is of the wrong kind.
using Value = rapidjson::Value;

// IsInt holds only for whole numbers that fit 32 signed bits: 2147483647 is taken, while
// 2147483648 and 1.5 make the read fail instead of being cut to fit.
bool readInt(const Value& obj, const char* k, std::int32_t& out) {
    auto it = obj.FindMember(k);
    if (it == obj.MemberEnd() || it->value.IsNull()) return true;
    if (!it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

// Only JSON true and false pass; a 0 or 1 counts as the wrong kind.
bool readBool(const Value& obj, const char* k, bool& out) {
    auto it = obj.FindMember(k);
    if (it == obj.MemberEnd() || it->value.IsNull()) return true;
    if (!it->value.IsBool()) return false;
    out = it->value.GetBool();
    return true;
}

bool readString(const Value& obj, const char* k, std::string& out) {
    auto it = obj.FindMember(k);
    if (it == obj.MemberEnd() || it->value.IsNull()) return true;
    if (!it->value.IsString()) return false;
    // Assigning with the length keeps text that has a zero character inside it.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Reads an array of objects, handing each one to readOne with a fresh default item, so keys
// missing from one entry never take values from the entry before. A null or other non-object entry
// fails the whole list. Entries read before a failure stay in out, which is harmless only because
// the caller drops the record.
template <typename T, typename ReadOne>
bool readList(const Value& obj, const char* k, std::vector<T>& out, ReadOne readOne) {
    auto it = obj.FindMember(k);
    if (it == obj.MemberEnd() || it->value.IsNull()) return true;
    if (!it->value.IsArray()) return false;
    out.reserve(it->value.Size());
    for (const auto& v : it->value.GetArray()) {
        if (!v.IsObject()) return false;
        T item;
        if (!readOne(v, item)) return false;
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::string toJson(const SaveData& r) {
    rapidjson::StringBuffer buf;
    // Roughly 140 bytes per item; reserving avoids regrowing the buffer for large records.
    buf.Reserve(256 + r.shopList.size() * 160);
    Writer w(buf);
    w.StartObject();
    key(w, "shopList");
    w.StartArray();
    for (const auto& it : r.shopList) writeItem(w, it);
    w.EndArray();
    key(w, "promo");
    w.StartArray();
    for (const auto& p : r.promo) {
        w.StartObject();
        key(w, "boolean");
        w.Int(p.boolean);
        key(w, "name");
        str(w, p.name);
        w.EndObject();
    }
    w.EndArray();
    // The numbers share one table so that key and field stand side by side; its order is the order
    // in the text.
    const std::pair<const char*, std::int32_t> ints[] = {
        {"rank", r.rank},     {"exp", r.exp},       {"money", r.money}, {"weaps", r.weaps},
        {"cases", r.cases},   {"donate", r.donate}, {"ads", r.ads},     {"free", r.free},
        {"ban", r.ban}};
    for (const auto& [k, v] : ints) {
        key(w, k);
        w.Int(v);
    }
    key(w, "name");
    str(w, r.name);
    key(w, "name2");
    str(w, r.name2);
    key(w, "timetwelve");
    str(w, r.timetwelve);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// Parses the text, then reads field by field into a local record that is returned only if every
// read succeeded. Keys that are absent keep their defaults, so a shorter record still loads and
// "{}" gives a default one. Unknown keys are ignored.
Result<SaveData> fromJson(std::string_view text) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError())
        return Error{std::string("record is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                     " at " + std::to_string(doc.GetErrorOffset())};
    // The member lookups below need an object; on an array or a plain number they would break
    // RapidJSON's own precondition.
    if (!doc.IsObject()) return Error{"record is not a JSON object"};
    SaveData r;
    // The chain stops at the first value of the wrong kind, and the error does not say which key
    // it was.
    const bool ok =
        readList<InvWeapon>(doc, "shopList", r.shopList,
                            [](const Value& v, InvWeapon& it) {
                                return readInt(v, "knifeID", it.knifeID) &&
                                       readString(v, "SpriteName", it.SpriteName) &&
                                       readInt(v, "knifePrice", it.knifePrice) &&
                                       readBool(v, "bought", it.bought) &&
                                       readBool(v, "stattrack", it.stattrack) &&
                                       readString(v, "type", it.type) &&
                                       readString(v, "weapName", it.weapName);
                            }) &&
        readList<promolist>(doc, "promo", r.promo,
                            [](const Value& v, promolist& p) {
                                return readInt(v, "boolean", p.boolean) && readString(v, "name", p.name);
                            }) &&
        readInt(doc, "rank", r.rank) && readInt(doc, "exp", r.exp) && readInt(doc, "money", r.money) &&
        readInt(doc, "weaps", r.weaps) && readInt(doc, "cases", r.cases) &&
        readInt(doc, "donate", r.donate) && readInt(doc, "ads", r.ads) && readInt(doc, "free", r.free) &&
        readInt(doc, "ban", r.ban) && readString(doc, "name", r.name) &&
        readString(doc, "name2", r.name2) && readString(doc, "timetwelve", r.timetwelve);
    if (!ok) return Error{"record has a value of the wrong kind"};
    return r;
}

// Collects the record from the preference keys and the given lists. The item list may be empty:
// SaveLoad::Saving passes none and hands the result to the inventory's recordText. lastdate is not
// set here and keeps its default.
SaveData makeRecord(const PreferenceStore& prefs, const std::vector<InvWeapon>& items,
                    const std::vector<promolist>& promo) {
    SaveData r;
    r.shopList.reserve(items.size());
    // Items flagged as bought are left out, so the record can be shorter than the inventory; the
    // others keep their order and their knifeID unchanged.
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
    // The ban is told by the key being there, not by its value, so even a stored 0 gives 1.
    r.ban = prefs.exists(keys::Ban) ? 1 : 0;
    return r;
}

}  // namespace caseroll
