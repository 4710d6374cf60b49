/*
 * Checks that renderKey joins text and number with a slash and leaves inner slashes, blanks, an
 * empty text and a minus sign as they are.
 */
#include "foundation/key.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace foundation {
namespace {

TEST(Key, Render) {
  const struct {
    Key key;
    std::string text;
  } cases[] = {
      {{"raw", 1}, "raw/1"},
      {{"a/b", 12}, "a/b/12"},
      {{"", 0}, "/0"},
      {{"x", -3}, "x/-3"},
      {{" n ", std::numeric_limits<std::int64_t>::min()}, " n /-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderKey(c.key), c.text);
}

}  // namespace
}  // namespace foundation
