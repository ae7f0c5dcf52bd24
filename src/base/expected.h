#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvane {

// The message a failed step answers with; it reaches the page unchanged.
struct Failure {
  std::string message;
};

// A value or the failure that stopped it from being made.
template <typename T>
class Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_).message; }
  Failure failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// For steps that produce nothing but may fail.
struct Done {};
using Status = Expected<Done>;

}  // namespace korvane
