#pragma once

#include <optional>
#include <string>
#include <utility>

namespace caseroll::server {

// What went wrong, as text for the log; never carries a secret.
struct Error {
    std::string message;
};

// A value or an Error: storage, parsing and I/O report failures this way instead of throwing.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}

}  // namespace caseroll::server
