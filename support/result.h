#pragma once
// A value or an error message: the one error type used across the program. No exceptions cross a
// GLib callback, a thread boundary or a component boundary; failures travel as values.
#include <string>
#include <utility>
#include <variant>

namespace zuvo {

struct error {
    std::string message;
};

template <class T>
class [[nodiscard]] result {
public:
    result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    result(error failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const error& failure() const& { return std::get<1>(state_); }
    const std::string& message() const { return failure().message; }

private:
    std::variant<T, error> state_;
};

template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(error failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const error& failure() const& { return failure_; }
    const std::string& message() const { return failure_.message; }

private:
    error failure_;
    bool ok_ = true;
};

inline error fail(std::string message) { return error{std::move(message)}; }

}  // namespace zuvo
