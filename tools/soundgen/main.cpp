// caseroll-soundgen: synthesises every sound the game plays.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "sounds.hpp"
#include "wav.hpp"

namespace fs = std::filesystem;
using namespace caseroll::soundgen;

int main(int argc, char** argv) {
    fs::path out;
    // Reads flag and value pairs; together with the argc test below, only a single `--out DIR`
    // gets through.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string_view(argv[i]) == "--out") out = argv[i + 1];
    if (out.empty() || argc != 3) {
        std::fprintf(stderr, "usage: caseroll-soundgen --out DIR\n");
        return 2;
    }
    const auto sounds = all_sounds();
    for (const Sound& s : sounds) {
        // A Status holds a value only on failure, so this branch is the error path: the first
        // failed write ends the run with 1, and files already written stay.
        if (auto st = write_wav(out / "Sounds" / (s.name + ".wav"), s.samples)) {
            std::fprintf(stderr, "caseroll-soundgen: %s\n", st->message.c_str());
            return 1;
        }
    }
    std::printf("caseroll-soundgen: wrote %zu sounds to %s\n", sounds.size(),
                (out / "Sounds").c_str());
    return 0;
}
