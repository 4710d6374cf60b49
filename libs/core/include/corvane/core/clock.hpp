#pragma once
// The one clock. Every time stamp the system writes comes from here, so tests can fix the
// time: in-process through setFixedTime, and across processes through CORVANE_FIXED_TIME
// (a stamp in the form below).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::clock {

// Seconds since the epoch, UTC.
std::int64_t nowSeconds();
// "%Y-%m-%dT%H:%M:%SZ" for now.
std::string nowStamp();
std::string formatStamp(std::int64_t secondsSinceEpoch);
std::optional<std::int64_t> parseStamp(std::string_view stamp);
// Fixes the clock for this process (nullopt lets it run again).
void setFixedTime(std::optional<std::int64_t> secondsSinceEpoch);

// The same clock at 100 ns: ticks of 100 ns since the epoch, UTC. A time fixed in whole
// seconds (setFixedTime, CORVANE_FIXED_TIME) reads as that second exactly.
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
std::int64_t nowTicks();
// The whole second a tick falls in (rounded down, also before the epoch).
std::int64_t secondsOfTicks(std::int64_t ticks);
// Fixes the clock to a tick, so tests can stand between two seconds (nowSeconds reads the
// second the tick falls in).
void setFixedTicks(std::optional<std::int64_t> ticksSinceEpoch);

}  // namespace corvane::clock
