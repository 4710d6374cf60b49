#pragma once
// Result<T>: a value or a message text. Library functions return one instead of throwing;
// command handlers turn the message into their report lines.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure.message)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  // By value, so that `for (auto& x : f().value())` does not outlive the temporary.
  T value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(v_); }
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, std::string> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.message)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool ok_ = true;
};

inline Result<void> success() { return {}; }

// The first failure of a series of steps that are all attempted whatever the earlier ones gave.
class FirstFailure {
 public:
  template <class T>
  void note(const Result<T>& r) {
    if (!r && !failed_) {
      failed_ = true;
      message_ = r.error();
    }
  }
  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }
  // Success, or the first failure noted.
  Result<void> result() const { return failed_ ? Result<void>(Failure{message_}) : success(); }

 private:
  bool failed_ = false;
  std::string message_;
};

}  // namespace corvane
