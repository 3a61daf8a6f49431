// The player record written and read at 100, 1,000 and 10,000 items: the game's own writer
// and reader (which checks as it reads), the same record through rapidjson's DOM and nlohmann's
// ordered_json, and simdjson's bare parse of the same text as the floor.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "state/save_data.hpp"

namespace {

using namespace caseroll;

// Builds the same record for a given size every time, so the benchmarks work on equal data. Values
// cycle with different periods: item 1000 gets sprite suffix 165, type "pink", price 200 and a
// true last flag.
SaveData record(std::size_t items) {
    SaveData r;
    static const char* types[] = {"simple", "aqua", "blue", "purple", "pink", "red"};
    for (std::size_t i = 0; i < items; ++i)
        r.shopList.push_back(InvWeapon("viper_carbine_siren_lattice_" + std::to_string(i % 167),
                                       static_cast<int>(i), types[i % 6],
                                       "Viper Carbine | Siren Lattice",
                                       static_cast<int>(100 + i % 900), i % 10 == 0));
    r.promo.push_back(promolist{1, "WELCOME"});
    r.rank = 7;
    r.exp = 1234;
    r.money = 56789;
    r.weaps = static_cast<int>(items);
    r.name = "Player";
    r.name2 = "Mira";
    return r;
}

// The record is built once outside the loop, so the time covers toJson and the freeing of its
// string. The text is the same length each time, so the last size times the iterations gives the
// total bytes.
void BM_RecordWrite(benchmark::State& state) {
    const SaveData r = record(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = toJson(r);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// The text is prepared before the loop; the time covers parsing it and destroying the resulting
// record.
void BM_RecordRead(benchmark::State& state) {
    const std::string text = toJson(record(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto r = fromJson(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

void BM_RecordRoundTrip(benchmark::State& state) {
    const SaveData r = record(static_cast<std::size_t>(state.range(0)));
    // What is timed is only worth timing if the text reads back to itself byte for byte.
    const std::string text = toJson(r);
    // The comparison is between texts, not fields, so it proves a stable round trip for whatever
    // toJson writes. A mismatch or a failed read skips the benchmark before any timing.
    auto once = fromJson(text);
    if (!once || toJson(*once) != text) {
        state.SkipWithError("the record does not read back to the same text");
        return;
    }
    for (auto _ : state) {
        auto back = fromJson(toJson(r));
        benchmark::DoNotOptimize(back);
    }
}

// ordered_json keeps keys in the order they are added, so the order of these statements is the
// order in the text.
nlohmann::ordered_json toOrdered(const SaveData& r) {
    nlohmann::ordered_json j;
    // Starting from an explicit array makes an empty inventory come out as [] and not null. The
    // reference is good only until the next key is added to j, since ordered_json stores its
    // members in a vector that may reallocate; the items are therefore all pushed before "promo"
    // is created.
    auto& list = j["shopList"] = nlohmann::ordered_json::array();
    for (const auto& it : r.shopList)
        list.push_back({{"knifeID", it.knifeID},
                        {"SpriteName", it.SpriteName},
                        {"knifePrice", it.knifePrice},
                        {"bought", it.bought},
                        {"stattrack", it.stattrack},
                        {"type", it.type},
                        {"weapName", it.weapName}});
    // The same limit holds here: promo must be filled before j["rank"] adds another member.
    auto& promo = j["promo"] = nlohmann::ordered_json::array();
    for (const auto& p : r.promo) promo.push_back({{"boolean", p.boolean}, {"name", p.name}});
    j["rank"] = r.rank;
    j["exp"] = r.exp;
    j["money"] = r.money;
    j["weaps"] = r.weaps;
    j["cases"] = r.cases;
    j["donate"] = r.donate;
    j["ads"] = r.ads;
    j["free"] = r.free;
    j["ban"] = r.ban;
    j["name"] = r.name;
    j["name2"] = r.name2;
    j["timetwelve"] = r.timetwelve;
    return j;
}

// A missing shopList throws from at(), while a missing field takes the default given to value(). A
// field of the wrong type still throws.
SaveData fromOrdered(const nlohmann::ordered_json& j) {
    SaveData r;
    for (const auto& it : j.at("shopList")) {
        InvWeapon w;
        w.knifeID = it.value("knifeID", 0);
        w.SpriteName = it.value("SpriteName", "");
        w.knifePrice = it.value("knifePrice", 0);
        w.bought = it.value("bought", false);
        w.stattrack = it.value("stattrack", false);
        w.type = it.value("type", "");
        w.weapName = it.value("weapName", "");
        r.shopList.push_back(std::move(w));
    }
    r.rank = j.value("rank", 0);
    r.exp = j.value("exp", 0);
    r.money = j.value("money", 0);
    r.weaps = j.value("weaps", 0);
    r.name = j.value("name", "");
    r.name2 = j.value("name2", "");
    return r;
}

// Times four steps together: building the tree, dumping it, parsing the text and copying fields
// out.
void BM_NlohmannRoundTrip(benchmark::State& state) {
    const SaveData r = record(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::string text = toOrdered(r).dump();
        auto back = fromOrdered(nlohmann::ordered_json::parse(text));
        benchmark::DoNotOptimize(back);
    }
}

// Reads text made by the game's own toJson, so the key names in fromOrdered must match those that
// toJson writes.
void BM_NlohmannRead(benchmark::State& state) {
    const std::string text = toJson(record(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto back = fromOrdered(nlohmann::ordered_json::parse(text));
        benchmark::DoNotOptimize(back);
    }
}

void BM_RapidjsonDomRead(benchmark::State& state) {
    const std::string text = toJson(record(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        // A new document each time, so every iteration pays for its allocations as a single read
        // would.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        SaveData r;
        // Indexing asserts that the key exists and the getters assert its type, so a key renamed
        // in toJson must be renamed here too.
        for (const auto& it : doc["shopList"].GetArray()) {
            InvWeapon w;
            w.knifeID = it["knifeID"].GetInt();
            // The string is copied into the item because the document's memory goes at the end of
            // the iteration.
            w.SpriteName = it["SpriteName"].GetString();
            w.knifePrice = it["knifePrice"].GetInt();
            w.bought = it["bought"].GetBool();
            w.stattrack = it["stattrack"].GetBool();
            w.type = it["type"].GetString();
            w.weapName = it["weapName"].GetString();
            r.shopList.push_back(std::move(w));
        }
        r.money = doc["money"].GetInt();
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

// Streams the items and the money straight into the buffer with no tree in between. Keys and
// values must alternate and each Start needs its End, as the writer asserts on a wrong sequence.
void BM_RapidjsonWrite(benchmark::State& state) {
    const SaveData r = record(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        w.StartObject();
        w.Key("shopList");
        w.StartArray();
        for (const auto& it : r.shopList) {
            w.StartObject();
            w.Key("knifeID");
            w.Int(it.knifeID);
            w.Key("SpriteName");
            w.String(it.SpriteName.c_str());
            w.Key("knifePrice");
            w.Int(it.knifePrice);
            w.Key("bought");
            w.Bool(it.bought);
            w.Key("stattrack");
            w.Bool(it.stattrack);
            w.Key("type");
            w.String(it.type.c_str());
            w.Key("weapName");
            w.String(it.weapName.c_str());
            w.EndObject();
        }
        w.EndArray();
        w.Key("money");
        w.Int(r.money);
        w.EndObject();
        benchmark::DoNotOptimize(buf.GetString());
    }
}

// The floor: simdjson parsing the text without building anything from it.
void BM_SimdjsonParseOnly(benchmark::State& state) {
    const std::string text = toJson(record(static_cast<std::size_t>(state.range(0))));
    // Kept outside the loop so that its buffers are reused after the first parse. doc only refers
    // to memory inside the parser and is valid until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        auto err = parser.parse(text.data(), text.size()).get(doc);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

// Continues the expression that BENCHMARK(...) leaves open, so each use supplies the closing
// semicolon. The argument reaches the benchmark as state.range(0), the number of items; sharing
// one list keeps the rows comparable.
#define SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_RecordWrite) SIZES;
BENCHMARK(BM_RecordRead) SIZES;
BENCHMARK(BM_RecordRoundTrip) SIZES;
BENCHMARK(BM_NlohmannRead) SIZES;
BENCHMARK(BM_NlohmannRoundTrip) SIZES;
BENCHMARK(BM_RapidjsonDomRead) SIZES;
BENCHMARK(BM_RapidjsonWrite) SIZES;
BENCHMARK(BM_SimdjsonParseOnly) SIZES;

}  // namespace

BENCHMARK_MAIN();
