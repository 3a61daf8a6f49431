#pragma once
#include <string>
#include <vector>

#include "synth.hpp"

namespace caseroll::soundgen {

constexpr double kPeakDbfs = -3.0;

struct Sound {
    std::string name;  // file name without extension
    Buffer samples;
};

// Every sound the game plays, finished to the common peak level.
std::vector<Sound> all_sounds();

}  // namespace caseroll::soundgen
