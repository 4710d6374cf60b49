#include "corvane/core/clock.hpp"

#include <gtest/gtest.h>

namespace corvane::clock {
namespace {

TEST(Clock, FixedTimeAndStampRoundTrip) {
  setFixedTime(1766361600);  // 2025-12-22T00:00:00Z
  EXPECT_EQ(nowStamp(), "2025-12-22T00:00:00Z");
  EXPECT_EQ(nowSeconds(), 1766361600);
  setFixedTime(std::nullopt);
  EXPECT_GT(nowSeconds(), 1766361600);
  EXPECT_EQ(parseStamp("2025-12-22T00:00:00Z"), 1766361600);
  EXPECT_EQ(formatStamp(0), "1970-01-01T00:00:00Z");
  for (const char* bad : {"", "2025-12-22 00:00:00Z", "2025-13-22T00:00:00Z", "2025-12-22T00:00:00"})
    EXPECT_FALSE(parseStamp(bad).has_value()) << bad;
}

}  // namespace
}  // namespace corvane::clock

// The clock at 100 ns: a whole-second fix reads as that second exactly, a tick fix stands
// between two seconds, and a tick before the epoch falls in the second below it.
TEST(ClockTicks, FixedTicksAndSeconds) {
  corvane::clock::setFixedTime(100);
  EXPECT_EQ(corvane::clock::nowTicks(), 100 * corvane::clock::kTicksPerSecond);
  corvane::clock::setFixedTicks(100 * corvane::clock::kTicksPerSecond + 9'999'999);
  EXPECT_EQ(corvane::clock::nowSeconds(), 100);
  EXPECT_EQ(corvane::clock::nowStamp(), "1970-01-01T00:01:40Z");
  EXPECT_EQ(corvane::clock::secondsOfTicks(-1), -1);
  EXPECT_EQ(corvane::clock::secondsOfTicks(-corvane::clock::kTicksPerSecond), -1);
  EXPECT_EQ(corvane::clock::secondsOfTicks(0), 0);
  corvane::clock::setFixedTicks(std::nullopt);
}
