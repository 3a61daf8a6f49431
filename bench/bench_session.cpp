// A whole session, drawn as the player sees it: sign in, the inventory tab, the cases tab, open
// a case and roll to the drop. Run with 0 and with 10,000 items owned, in one program; each
// reports the program's peak memory so far, so the 10,000 run's figure is the session's peak.
#include <benchmark/benchmark.h>

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "menu/main_menu.hpp"
#include "support/drawn_game.hpp"

namespace {

using namespace caseroll;
using bench::DrawnGame;
using bench::fail;

void BM_Session(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DrawnGame d = bench::startDrawn(7);
        state.ResumeTiming();
        bench::signIn(d, n);
        Game& game = *d.game;
        MainMenu* menu = game.slot<MainMenu>().get();
        CaseScript* cs = game.slot<CaseScript>().get();
        casechoose* chooser = game.slot<casechoose>().get();
        if (!menu || !cs || !chooser) fail("no main menu or case controllers");
        menu->invent();
        d.frame();
        menu->caseandshop();
        d.frame();
        chooser->opencase(1);
        d.frame();
        cs->beginRoll(1);
        frames = 0;
        // Two minutes of game time at most; a roll takes about eight seconds.
        while (!cs->wasPlayedDrop && frames < 12000) {
            d.frame();
            ++frames;
        }
        if (!cs->wasPlayedDrop) fail("the roll did not stop");
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
    state.counters["roll_frames"] = frames;
    state.counters["peak_mb"] = bench::peakMemoryMb();
}
BENCHMARK(BM_Session)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
