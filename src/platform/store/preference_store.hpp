#pragma once

#include <string>
#include <string_view>

namespace caseroll {

// The live key-value state of a run: integers and texts under text keys. An absent integer
// reads 0 and an absent text reads empty; a key holds one value, of whichever kind was set last.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int getInt(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual std::string getString(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool exists(std::string_view key) const = 0;
    virtual void deleteAll() = 0;
};

}  // namespace caseroll
