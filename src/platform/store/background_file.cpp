/*
 * Passes writes and removals to one worker thread through a single slot. queue() replaces what the
 * slot holds and raises asked_; run() takes it, applies it to the inner file with the lock
 * released, and sets done_ to the count it saw. Equal counts mean the worker is idle, which read()
 * and setAside() wait for.
 */
#include "platform/store/background_file.hpp"

namespace caseroll {

// thread_ is declared last in the class, so the mutex, condition and counters exist before run()
// starts using them.
BackgroundFile::BackgroundFile(std::unique_ptr<DurableFile> inner)
    : inner_(std::move(inner)), thread_([this] { run(); }) {}

BackgroundFile::~BackgroundFile() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

Result<std::optional<std::string>> BackgroundFile::read() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == asked_; });
    // The lock stays held, so the worker cannot take a new change during the read.
    return inner_->read();
}

Result<std::string> BackgroundFile::setAside() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == asked_; });
    return inner_->setAside();
}

Status BackgroundFile::write(const std::string& bytes) {
    return queue(bytes);
}

Status BackgroundFile::remove() {
    return queue(std::nullopt);
}

bool BackgroundFile::durable() const {
    std::lock_guard lock(mutex_);
    return done_ == asked_ && error_.empty();
}

bool BackgroundFile::writing() const {
    std::lock_guard lock(mutex_);
    return done_ != asked_;
}

std::string BackgroundFile::failure() const {
    std::lock_guard lock(mutex_);
    return error_;
}

Status BackgroundFile::queue(std::optional<std::string> bytes) {
    std::string failed;
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(bytes);
        ++asked_;
        failed = error_;
    }
    changed_.notify_all();
    if (!failed.empty()) return Error{failed};
    return Ok{};
}

void BackgroundFile::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        // Testing the slot rather than stopping_ lets a change still waiting at destruction be
        // written before the thread ends.
        if (!waiting_) return;
        std::optional<std::string> change = std::move(*waiting_);
        waiting_.reset();
        // If writes 2 and 3 arrive during write 1, done_ becomes 1, then the next ticket is 3 and
        // write 2 is skipped.
        const std::uint64_t ticket = asked_;
        lock.unlock();
        const Status st = change ? inner_->write(*change) : inner_->remove();
        lock.lock();
        error_ = st ? std::string() : st.error();
        done_ = ticket;
        changed_.notify_all();
    }
}

}  // namespace caseroll
