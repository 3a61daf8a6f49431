// The command line's verifier, timed whole as a player runs it: `--verify` of a case's drop
// against that of a contract's, each a fresh process that loads the data and prints one line.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_verify: %s\n", why.c_str());
    std::abort();
}

void verify(benchmark::State& state, const std::string& what) {
    const std::string cmd = std::string(CASEROLL_BIN) + " --verify " + std::string(64, 'a') +
                            " myseed 41 " + what + " 2>&1";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) fail("could not start " + cmd);
        std::string out;
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        if (pclose(p) != 0 || out.empty()) fail(cmd + " failed: " + out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_VerifyCase(benchmark::State& state) {
    verify(state, "2");
}
BENCHMARK(BM_VerifyCase)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_VerifyContract(benchmark::State& state) {
    verify(state, "contract:pink");
}
BENCHMARK(BM_VerifyContract)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
