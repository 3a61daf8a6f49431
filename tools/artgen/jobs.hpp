#pragma once
#include <filesystem>
#include <functional>
#include <vector>

#include "../common/result.hpp"
#include "canvas.hpp"

namespace caseroll::artgen {

// One picture to draw and where it goes.
struct Job {
    std::filesystem::path file;
    std::function<Canvas()> draw;
};

// Draws and writes every job on a few worker threads; returns the first failure.
tools::Status run_jobs(const std::vector<Job>& jobs, unsigned threads);

}  // namespace caseroll::artgen
