/*
 * Spreads a job list over threads that share one atomic counter, so each index goes to exactly one
 * worker.
 */
#include "jobs.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace caseroll::artgen {

tools::Status run_jobs(const std::vector<Job>& jobs, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::mutex failure_lock;
    tools::Status failure;
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            Canvas c = jobs[i].draw();
            tools::Status st = write_png(c.surface.get(), jobs[i].file);
            if (st) {
                std::lock_guard lock(failure_lock);
                // Keeps the failure recorded first, which need not be the one with the lowest
                // index; the remaining jobs still run.
                if (!failure) failure = std::move(st);
            }
        }
    };
    // A count of 0 becomes 1, and the calling thread is one of them: 4 means three new threads.
    const unsigned count = std::clamp(threads, 1u, 16u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < count; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    return failure;
}

}  // namespace caseroll::artgen
