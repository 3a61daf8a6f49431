// What keeping progress costs: the quit wait when nothing waits, one durable outbox write at
// several inventory sizes, and planning a roll's stop when it starts.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "app/game_builder.hpp"
#include "app/quit_wait.hpp"
#include "cases/case_script.hpp"
#include "core/save_load.hpp"
#include "net/outbox.hpp"
#include "online/record_screen.hpp"
#include "platform/store/background_file.hpp"
#include "platform/store/durable_file.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"

namespace {

using namespace caseroll;

std::shared_ptr<const GameData> gameData() {
    static auto data = [] {
        auto d = loadGameData(CASEROLL_DATA_DIR, "");
        if (!d) std::abort();
        return std::make_shared<const GameData>(std::move(*d));
    }();
    return data;
}

std::unique_ptr<Game> makeGame(std::uint64_t seed) {
    auto g = buildGame(headlessServices("", seed, false), gameData());
    if (!g) std::abort();
    (*g)->frame(kLogicStep);
    return std::move(*g);
}

// Quitting a game whose saves have all been answered: no frame should run.
void BM_QuitWaitNothingWaiting(benchmark::State& state) {
    auto game = makeGame(1);
    game->prefs().setString(keys::googleid, "bench-account");
    game->slot<DBManager>().get()->Aut();
    for (int i = 0; i < 5; ++i) game->frame(kLogicStep);
    game->slot<SaveLoad>().get()->Saving();
    for (int i = 0; i < 5; ++i) game->frame(kLogicStep);
    long frames = 0;
    for (auto _ : state) {
        const bool all = waitForSaves(*game, [&] {
            ++frames;
            game->frame(kLogicStep);
        });
        benchmark::DoNotOptimize(all);
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_QuitWaitNothingWaiting)->Unit(benchmark::kMicrosecond);

// One outbox write (temporary file, fsync, rename, folder fsync) with a record of n items:
// on the writer's thread (Arg 1 = 0), and what a save pays on the main thread to queue it
// (Arg 1 = 1).
void BM_OutboxWrite(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("caseroll-bench-outbox-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::unique_ptr<DurableFile> folder =
        std::make_unique<FolderFile>((dir / "outbox.json").string());
    std::unique_ptr<DurableFile> file =
        state.range(1) ? std::make_unique<BackgroundFile>(std::move(folder)) : std::move(folder);
    SaveData record;
    const Knifes& k = gameData()->catalogue.front();
    for (long i = 0; i < state.range(0); ++i)
        record.shopList.emplace_back(k.SpriteName, k.knifeID, k.type, k.weapName, k.knifePrice,
                                     false);
    const std::string text = encodeOutbox(
        OutboxEntry{"bench-account", 7, toJson(record), {}, {}, std::nullopt, 0, {}, {}});
    for (auto _ : state)
        if (!file->write(text)) state.SkipWithError("outbox write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    file.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OutboxWrite)
    ->ArgsProduct({{10, 1000, 10000}, {0, 1}})
    ->ArgNames({"items", "queued"})
    ->Unit(benchmark::kMicrosecond);

// Planning where a freshly filled strip comes to rest.
void BM_PlanRoll(benchmark::State& state) {
    auto game = makeGame(2);
    CaseScript* cs = game->slot<CaseScript>().get();
    cs->beginRoll(1);
    for (auto _ : state) benchmark::DoNotOptimize(cs->planRoll());
}
BENCHMARK(BM_PlanRoll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
