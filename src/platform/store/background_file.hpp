#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/store/durable_file.hpp"

namespace caseroll {

// Writes another DurableFile on a thread of its own, so the frame never waits for the disk's
// flush. Only the newest write waiting matters: one that a later write overtakes is skipped,
// since every write replaces the file whole. Destruction finishes the write under way and the
// newest one waiting.
class BackgroundFile final : public DurableFile {
public:
    explicit BackgroundFile(std::unique_ptr<DurableFile> inner);
    ~BackgroundFile() override;
    BackgroundFile(const BackgroundFile&) = delete;
    BackgroundFile& operator=(const BackgroundFile&) = delete;

    // Waits for the writes asked for so far, then reads.
    Result<std::optional<std::string>> read() const override;
    // Queue the change; the error of an earlier write that failed comes back here.
    Status write(const std::string& bytes) override;
    Status remove() override;
    // Waits for the writes asked for so far, then sets the file aside.
    Result<std::string> setAside() override;
    bool durable() const override;
    bool writing() const override;
    std::string failure() const override;
    std::string where() const override { return inner_->where(); }

private:
    Status queue(std::optional<std::string> bytes);
    void run();

    std::unique_ptr<DurableFile> inner_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // The newest change not yet taken by the thread: bytes, or nothing for a removal.
    std::optional<std::optional<std::string>> waiting_;
    std::uint64_t asked_ = 0, done_ = 0;
    std::string error_;  // of the newest write done; a later one that succeeds clears it
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace caseroll
