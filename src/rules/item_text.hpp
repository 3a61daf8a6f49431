#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace caseroll {

// An item's picture or weapon name. Every name the catalogue gives is shorter than 48 bytes, so
// it is held in place: a record of 10,000 items is read and dropped without taking memory for a
// name. A longer text (a foreign or damaged record) goes to the heap.
class ItemText {
public:
    static constexpr std::size_t kInPlace = 47;

    ItemText() noexcept { setInPlaceSize(0); }
    ItemText(std::string_view s) { init(s); }
    ItemText(const char* s) { init(s); }
    ItemText(const std::string& s) { init(s); }
    ItemText(const ItemText& o) { init(o.view()); }
    ItemText(ItemText&& o) noexcept {
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.setInPlaceSize(0);
    }
    ~ItemText() { release(); }

    ItemText& operator=(const ItemText& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    ItemText& operator=(ItemText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
            o.setInPlaceSize(0);
        }
        return *this;
    }
    ItemText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    ItemText& operator=(const char* s) { return *this = std::string_view(s); }
    ItemText& operator=(const std::string& s) { return *this = std::string_view(s); }

    void assign(std::string_view s) {
        // s may point into this text; a fresh copy is made before anything is freed.
        ItemText copy(s);
        *this = std::move(copy);
    }

    const char* data() const noexcept { return onHeap() ? heapData() : bytes_; }
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept {
        return onHeap() ? heapSize() : kInPlace - static_cast<unsigned char>(bytes_[kInPlace]);
    }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const ItemText& a, std::string_view b) noexcept { return a.view() == b; }
    friend auto operator<=>(const ItemText& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::string operator+(const ItemText& a, std::string_view b) {
        std::string s(a.view());
        s += b;
        return s;
    }
    friend std::string operator+(std::string_view a, const ItemText& b) {
        std::string s(a);
        s += b.view();
        return s;
    }
    friend std::ostream& operator<<(std::ostream& os, const ItemText& t) { return os << t.view(); }

private:
    // In place, the last byte is kInPlace minus the size, so a full text ends on a zero. On the
    // heap, it is kHeapMark and the first bytes hold the pointer and the size.
    static constexpr unsigned char kHeapMark = 0xFF;

    void init(std::string_view s) {
        if (s.size() <= kInPlace) {
            std::memcpy(bytes_, s.data(), s.size());
            bytes_[s.size()] = '\0';
            setInPlaceSize(s.size());
            return;
        }
        char* heap = new char[s.size() + 1];
        std::memcpy(heap, s.data(), s.size());
        heap[s.size()] = '\0';
        const std::size_t n = s.size();
        std::memcpy(bytes_, &heap, sizeof heap);
        std::memcpy(bytes_ + sizeof heap, &n, sizeof n);
        bytes_[kInPlace] = static_cast<char>(kHeapMark);
    }
    void release() noexcept {
        if (onHeap()) delete[] heapData();
    }
    void setInPlaceSize(std::size_t n) noexcept {
        if (n == 0) bytes_[0] = '\0';
        bytes_[kInPlace] = static_cast<char>(kInPlace - n);
    }
    bool onHeap() const noexcept {
        return static_cast<unsigned char>(bytes_[kInPlace]) == kHeapMark;
    }
    char* heapData() const noexcept {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::size_t heapSize() const noexcept {
        std::size_t n;
        std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }

    alignas(8) char bytes_[kInPlace + 1];
};

}  // namespace caseroll
