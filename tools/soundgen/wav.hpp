#pragma once
#include <filesystem>

#include "../common/result.hpp"
#include "synth.hpp"

namespace caseroll::soundgen {

// 16-bit mono PCM at kRate; samples are clipped to [-1, 1].
tools::Status write_wav(const std::filesystem::path& file, const Buffer& samples);

}  // namespace caseroll::soundgen
