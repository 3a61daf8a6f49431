#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/util/result.hpp"

namespace caseroll {

// One small file that must survive a crash: every write replaces it whole, so a reader sees
// the old bytes or the new ones, never a mix.
class DurableFile {
public:
    virtual ~DurableFile() = default;
    // The bytes, or nothing when there is no file.
    virtual Result<std::optional<std::string>> read() const = 0;
    virtual Status write(const std::string& bytes) = 0;
    virtual Status remove() = 0;
    // Moves a file found damaged to a free name beside it (`.damaged`, then `.damaged-2`, ...),
    // never over an earlier one; the name it now has, or why it stayed.
    virtual Result<std::string> setAside() { return Error{"this file cannot be set aside"}; }
    // True once every write asked for so far is on disk; false while one is under way and
    // when the newest one failed.
    virtual bool durable() const { return true; }
    // True while a write asked for is still under way.
    virtual bool writing() const { return false; }
    // Why the newest write failed; empty when it did not.
    virtual std::string failure() const { return {}; }
    // Where it lives, for log lines.
    virtual std::string where() const = 0;
};

// A file in the user's data folder: a temporary file beside it, flushed to disk, renamed over
// it, and the folder flushed so the rename itself lasts.
class FolderFile final : public DurableFile {
public:
    explicit FolderFile(std::string path) : path_(std::move(path)) {}
    Result<std::optional<std::string>> read() const override;
    Status write(const std::string& bytes) override;
    Status remove() override;
    Result<std::string> setAside() override;
    bool durable() const override { return failure_.empty(); }
    std::string failure() const override { return failure_; }
    std::string where() const override { return path_; }

private:
    Status remember(Status st);

    std::string path_;
    std::string failure_;
};

// For tests: the bytes live in a shared slot, so a "relaunch" can find what the last run left.
class MemoryFile final : public DurableFile {
public:
    explicit MemoryFile(std::shared_ptr<std::optional<std::string>> slot =
                            std::make_shared<std::optional<std::string>>())
        : slot_(std::move(slot)) {}
    Result<std::optional<std::string>> read() const override { return *slot_; }
    Status write(const std::string& bytes) override {
        *slot_ = bytes;
        return Ok{};
    }
    Status remove() override {
        slot_->reset();
        return Ok{};
    }
    Result<std::string> setAside() override {
        aside = std::move(*slot_);
        slot_->reset();
        return std::string("memory.damaged");
    }
    std::string where() const override { return "memory"; }
    // The bytes last set aside.
    std::optional<std::string> aside;

private:
    std::shared_ptr<std::optional<std::string>> slot_;
};

}  // namespace caseroll
