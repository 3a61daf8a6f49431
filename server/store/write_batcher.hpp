#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

// Group commit: one writer thread owns the write connection and runs every write that is
// waiting, together, in one transaction, so one flush to disk serves them all. Each caller
// blocks until the transaction that holds its write has committed.
//
// A job reads and writes through the connection and records what it learned in its own
// captures; it may run a second time (alone) when another job of its batch failed, so it must
// set its outputs afresh on every run. Conn needs begin(), commit() and rollback().
template <class Conn>
class WriteBatcher {
public:
    using Job = std::function<Status(Conn&)>;

    explicit WriteBatcher(std::unique_ptr<Conn> conn) : conn_(std::move(conn)) {
        thread_ = std::thread([this] { loop(); });
    }
    ~WriteBatcher() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    WriteBatcher(const WriteBatcher&) = delete;
    WriteBatcher& operator=(const WriteBatcher&) = delete;

    // Runs the job in the next transaction and answers once it is durable (or failed).
    // Jobs run in the order of their keys (the account they write), so that transactions of
    // several server instances on one database take row locks in one order and never wait
    // on each other in a circle.
    Status run(Job job, std::string key = {}) {
        Pending p{std::move(job), {}, std::move(key)};
        auto done = p.done.get_future();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return Error{"storage is shutting down"};
            queue_.push_back(std::move(p));
        }
        wake_.notify_one();
        return done.get();
    }

private:
    struct Pending {
        Job job;
        std::promise<Status> done;
        std::string key;
    };

    void loop() {
        for (;;) {
            std::vector<Pending> batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                batch.assign(std::make_move_iterator(queue_.begin()),
                             std::make_move_iterator(queue_.end()));
                queue_.clear();
            }
            std::stable_sort(batch.begin(), batch.end(),
                             [](const Pending& a, const Pending& b) { return a.key < b.key; });
            commit(batch);
        }
    }

    void commit(std::vector<Pending>& batch) {
        if (runTogether(batch)) {
            for (auto& p : batch) p.done.set_value(success());
            return;
        }
        // One job (or the commit) failed and took the transaction with it: run each alone,
        // so only the job that fails is answered with its error.
        for (auto& p : batch) p.done.set_value(runAlone(p.job));
    }

    bool runTogether(std::vector<Pending>& batch) {
        if (!conn_->begin()) return false;
        for (auto& p : batch)
            if (!p.job(*conn_)) {
                conn_->rollback();
                return false;
            }
        if (conn_->commit()) return true;
        conn_->rollback();
        return false;
    }

    Status runAlone(Job& job) {
        if (auto st = conn_->begin(); !st) return st;
        if (auto st = job(*conn_); !st) {
            conn_->rollback();
            return st;
        }
        if (auto st = conn_->commit(); !st) {
            conn_->rollback();
            return st;
        }
        return success();
    }

    std::unique_ptr<Conn> conn_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace caseroll::server
