/*
 * Runs the whole generation: load both lists, clear old item pictures, collect the jobs and hand
 * them to run_jobs. Loading comes first so that a bad JSON file ends the run before a picture is
 * deleted. The item drawing waits until run_jobs calls the lambdas.
 */
#include "generate.hpp"

#include <vector>

#include "catalogue.hpp"
#include "jobs.hpp"
#include "pictures.hpp"
#include "sprite.hpp"

namespace caseroll::artgen {

namespace fs = std::filesystem;

namespace {

// Old item pictures would linger after a rename; only PNGs in our own folders go.
void clear_pngs(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png") fs::remove(entry.path(), ec);
}

}  // namespace

tools::Result<std::size_t> generate_all(const fs::path& data, const fs::path& out,
                                        unsigned threads) {
    auto items = load_catalogue(data / "catalogue.json");
    if (!items) return tools::Error{items.error()};
    auto cases = load_cases(data / "cases.json");
    if (!cases) return tools::Error{cases.error()};
    clear_pngs(out / "Sprites");
    clear_pngs(out / "Large");

    std::vector<Job> jobs;
    for (const ItemArt& item : *items) {
        // The lambda holds a reference into *items, so that vector must not change or go away
        // until run_jobs returns.
        jobs.push_back({out / "Sprites" / (item.sprite + ".png"),
                        [&item] { return render_item(item, false); }});
        jobs.push_back(
            {out / "Large" / (item.sprite + ".png"), [&item] { return render_item(item, true); }});
    }
    for (Picture& p : fixed_pictures(*cases))
        jobs.push_back({out / (p.name + ".png"), std::move(p.draw)});
    if (auto st = run_jobs(jobs, threads)) return tools::Error{st->message};
    // Reached just when no job failed, so the job count equals the pictures written.
    return jobs.size();
}

}  // namespace caseroll::artgen
