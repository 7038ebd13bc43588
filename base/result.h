#pragma once

#include <cassert>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace orindel {

// An error code enum (EngineErrc, FileErrc, the system's own): what a std::error_code is made of.
template <typename Enum>
concept ErrorCodeEnum = std::is_error_code_enum_v<Enum>;

// What an operation that can fail gives back: its value, or the error that stopped it; never
// both and never neither. The error is the system's or one of ours as a std::error_code, unless
// the operation has a richer error of its own (SplitError, JoinError). Whether it succeeded is
// asked with ok() alone: a Result does not convert to bool, so that it is never read the way a
// std::error_code reads, where true means failure.
template <typename T, typename E = std::error_code>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {
    if constexpr (std::is_same_v<E, std::error_code>) {
      assert(std::get<1>(state_) && "a Result made from no error");
    }
  }
  // An error code enum of ours is an error as it stands, where the error is a std::error_code.
  template <ErrorCodeEnum Enum>
  Result(Enum error) : Result(E(make_error_code(error))) {}

  bool ok() const { return state_.index() == 0; }

  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  const E& error() const { return std::get<1>(state_); }
  E& error() { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// The same for an operation that gives nothing back when it succeeds.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {
    if constexpr (std::is_same_v<E, std::error_code>) {
      assert(*error_ && "a Result<void> made from no error");
    }
  }
  template <ErrorCodeEnum Enum>
  Result(Enum error) : Result(E(make_error_code(error))) {}

  bool ok() const { return !error_; }

  const E& error() const { return *error_; }
  E& error() { return *error_; }

 private:
  std::optional<E> error_;
};

}  // namespace orindel
