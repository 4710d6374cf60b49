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
