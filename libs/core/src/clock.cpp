/*
 * Gives the current time as ticks or whole seconds and converts seconds to and from a 20-character
 * UTC stamp. Both readings try the same sources in order: the value pinned by a setter, the
 * CORVANE_FIXED_TIME stamp, then the system clock. The two setters share one pin held in ticks, so
 * the later call wins, and an empty argument removes it.
 */
#include "corvane/core/clock.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace corvane::clock {

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::int64_t> g_fixedTicks{0};

const std::optional<std::int64_t>& fixedFromEnvironment() {
  // Evaluated once, on the first call that gets here, so later changes to the variable go
  // unnoticed; an unset or malformed stamp leaves it empty.
  static const std::optional<std::int64_t> fromEnv = [] {
    const char* v = std::getenv("CORVANE_FIXED_TIME");
    return v ? parseStamp(v) : std::nullopt;
  }();
  return fromEnv;
}
}  // namespace

void setFixedTime(std::optional<std::int64_t> t) {
  g_fixedTicks = t.value_or(0) * kTicksPerSecond;
  // Set after the ticks, so a thread that sees the pin newly turned on also finds its value.
  g_fixed = t.has_value();
}

void setFixedTicks(std::optional<std::int64_t> ticks) {
  g_fixedTicks = ticks.value_or(0);
  g_fixed = ticks.has_value();
}

std::int64_t secondsOfTicks(std::int64_t ticks) {
  // Rounds down, where plain division rounds toward zero: -1 tick gives 0 - 1 = -1.
  return ticks / kTicksPerSecond - (ticks % kTicksPerSecond < 0 ? 1 : 0);
}

std::int64_t nowTicks() {
  if (g_fixed) return g_fixedTicks;
  if (const auto& fromEnv = fixedFromEnvironment()) return *fromEnv * kTicksPerSecond;
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::int64_t nowSeconds() {
  if (g_fixed) return secondsOfTicks(g_fixedTicks);
  if (const auto& fromEnv = fixedFromEnvironment()) return *fromEnv;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string nowStamp() { return formatStamp(nowSeconds()); }

std::string formatStamp(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::optional<std::int64_t> parseStamp(std::string_view s) {
  // The length test comes first and keeps every fixed index below in range.
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
    return std::nullopt;
  auto num = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, se))
    return std::nullopt;
  // Second 60 is accepted for leap seconds; timegm carries it into the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = se;
  return static_cast<std::int64_t>(timegm(&tm));
}

}  // namespace corvane::clock
