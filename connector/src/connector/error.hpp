#pragma once
// The connector's failures are raised, as the program's design has them: a failure that no
// operation handles ends the command in the program main wrapper ("corvane-local-connector:
// <text>", exit 1), and a failure inside a connection's thread closes that connection.
#include <stdexcept>
#include <string>

#include "corvane/core/result.hpp"

namespace connector {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of a libs/core result, or its message raised.
template <class T>
T orRaise(corvane::Result<T> result) {
  if (!result) throw Error(result.error());
  return std::move(result).value();
}
inline void orRaise(const corvane::Result<void>& result) {
  if (!result) throw Error(result.error());
}

}  // namespace connector
