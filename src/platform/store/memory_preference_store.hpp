/*
 * Keeps preferences in a map in memory, so they last only as long as the object. Each setter
 * replaces the whole value under its key, including its kind, and the getters check the kind
 * before reading.
 */
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/store/preference_store.hpp"

namespace caseroll {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    using Value = std::variant<int, std::string>;

    int getInt(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return 0;
        // A text under this key gives null here and reads as 0: after setString("a", "5"),
        // getInt("a") is 0, not 5.
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : 0;
    }
    void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    std::string getString(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return {};
        const std::string* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string();
    }
    void setString(std::string_view key, std::string_view value) override {
        values_[std::string(key)] = std::string(value);
    }
    bool exists(std::string_view key) const override { return values_.count(key) != 0; }
    void deleteAll() override { values_.clear(); }
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    // The transparent std::less<> lets find() and count() take a string_view without building a
    // std::string.
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace caseroll
