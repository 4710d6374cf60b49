#pragma once
// Signed 64-bit arithmetic that wraps modulo 2^64 instead of overflowing: ledger sums built from
// hand-editable rows must never be undefined, whatever a row holds.
#include <cstdint>

namespace corvane {

inline std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t wrappingSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace corvane
