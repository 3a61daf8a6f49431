#pragma once
#include <filesystem>

#include "../common/result.hpp"

namespace caseroll::artgen {

// Tiles every PNG of `folder` (sorted by name) into one picture, for eyeballing.
tools::Status write_contact_sheet(const std::filesystem::path& folder,
                                  const std::filesystem::path& file);

}  // namespace caseroll::artgen
