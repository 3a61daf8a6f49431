#pragma once
#include <cstddef>
#include <filesystem>

#include "../common/result.hpp"

namespace caseroll::artgen {

// Reads data/catalogue.json and data/cases.json and writes every picture under `out`.
// Returns how many pictures were written.
tools::Result<std::size_t> generate_all(const std::filesystem::path& data,
                                        const std::filesystem::path& out, unsigned threads);

}  // namespace caseroll::artgen
