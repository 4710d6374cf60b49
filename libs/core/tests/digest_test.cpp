#include "corvane/core/digest.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ContentDigest, KnownValues) {
  struct Case {
    std::string text;
    std::string digest;
  };
  const Case cases[] = {
      {"", "0"},
      {"abc", "1677554"},
      // Long enough to wrap past 64 bits and come out negative.
      {"abcdefghijkl", "-1858564905722273554"},
      // One code point, not its two UTF-8 bytes.
      {"\xC3\xA9", "233"},
      // A four-byte character counts once: 128512.
      {"\xF0\x9F\x98\x80", "128512"},
      // An invalid byte counts as U+FFFD.
      {"\xFF", "65533"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentDigest(c.text), c.digest) << c.text;
}

}  // namespace
}  // namespace corvane
