#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace caseroll::sdl {

// A map that keeps at most `capacity` entries, dropping the least recently used.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
public:
    using Entry = std::pair<Key, Value>;

    explicit LruCache(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}

    // The entry, marked as just used; null when absent.
    Value* find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    Value& insert(Key key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
        order_.emplace_front(std::move(key), std::move(value));
        index_.emplace(order_.front().first, order_.begin());
        while (order_.size() > capacity_) dropOldest();
        return order_.front().second;
    }

    // The least recently used entry; null when empty.
    const Entry* oldest() const { return order_.empty() ? nullptr : &order_.back(); }
    void dropOldest() { dropOldest(holdDropped_); }
    // Drops the oldest entry; `hold` keeps its value until releaseDropped.
    void dropOldest(bool hold) {
        if (order_.empty()) return;
        index_.erase(order_.back().first);
        if (hold) dropped_.push_back(std::move(order_.back().second));
        order_.pop_back();
    }
    // From now on dropped values are kept until releaseDropped, so what a frame recorded from
    // the cache stays valid until the frame is drawn.
    void holdDropped() { holdDropped_ = true; }
    void releaseDropped() { dropped_.clear(); }
    // Releases the dropped values except those `keep` still needs.
    template <typename Keep>
    void releaseDropped(Keep keep) {
        std::erase_if(dropped_, [&](const Value& v) { return !keep(v); });
    }
    std::size_t heldCount() const { return dropped_.size(); }

    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }
    void clear() {
        index_.clear();
        order_.clear();
    }

private:
    std::size_t capacity_;
    bool holdDropped_ = false;
    std::vector<Value> dropped_;
    std::list<Entry> order_;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace caseroll::sdl
