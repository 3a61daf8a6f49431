#pragma once
// Errors as values: a tiny stand-in for std::expected (not in C++20).
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace caseroll::tools {

struct Error {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(data_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(data_); }
    const T& value() const { return std::get<T>(data_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    [[nodiscard]] const std::string& error() const { return std::get<Error>(data_).message; }

private:
    std::variant<T, Error> data_;
};

// Success carries nothing; failure carries a message.
using Status = std::optional<Error>;

}  // namespace caseroll::tools
