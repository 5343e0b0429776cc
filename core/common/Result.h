#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "common/Failure.h"

namespace quillmora {

// A value or the failure that stands in its place: what crosses from one layer to the next instead of
// an exception.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}            // NOLINT: a value is a result
    Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT: so is a failure

    explicit operator bool() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

// Done, or the failure.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: a failure is a result

    explicit operator bool() const { return !failure_.has_value(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

}  // namespace quillmora
