#pragma once

#include <filesystem>

namespace caseroll::fuzz {

// A fresh folder for one fuzzing process, in memory (/dev/shm) where the machine has it so
// that storage commits cost no disk flush; removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace caseroll::fuzz
