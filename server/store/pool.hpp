/*
 * Lends connections out through borrow, whose Lease puts its connection back on the free list when
 * it is destroyed and wakes one waiter, so the pool must outlive its leases.
 */
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace caseroll::server {

// A fixed set of connections lent to one caller at a time; borrowers wait when all are out.
template <class Conn>
class Pool {
public:
    class Lease {
    public:
        Lease(Pool& pool, std::unique_ptr<Conn> conn) : pool_(&pool), conn_(std::move(conn)) {}
        // The moved-from lease is left with a null connection, which its destructor skips, so a
        // connection is returned once.
        Lease(Lease&& o) noexcept : pool_(o.pool_), conn_(std::move(o.conn_)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (conn_) pool_->giveBack(std::move(conn_));
        }
        Conn& operator*() { return *conn_; }
        Conn* operator->() { return conn_.get(); }

    private:
        Pool* pool_;
        std::unique_ptr<Conn> conn_;
    };

    void add(std::unique_ptr<Conn> conn) { giveBack(std::move(conn)); }

    Lease borrow() {
        std::unique_lock lock(mutex_);
        // The wait has no time limit, and the predicate is checked again after each wake-up, since
        // another borrower may have taken the connection first.
        ready_.wait(lock, [this] { return !free_.empty(); });
        auto conn = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(conn));
    }

private:
    void giveBack(std::unique_ptr<Conn> conn) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(conn));
        }
        // Notifies after unlocking, so the woken borrower need not wait for this thread's lock.
        ready_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Conn>> free_;
};

}  // namespace caseroll::server
