#include "corvane/core/text.hpp"

#include <gtest/gtest.h>

#include "corvane/core/paths.hpp"

namespace corvane {
namespace {

TEST(Text, TrimDropsOnlyTheOneWhiteSpaceSet) {
  const struct {
    std::string in, trimmed, trimmedStart;
  } cases[] = {
      {"", "", ""},
      {" \t\n\r\v\f ", "", ""},
      {"\xC2\xA0x\xE3\x80\x80", "x", "x\xE3\x80\x80"},                  // U+00A0 and U+3000 go
      {"\xC2\x85x\xE2\x80\x8B", "\xC2\x85x\xE2\x80\x8B", "\xC2\x85x\xE2\x80\x8B"},  // U+0085, U+200B stay
      {"\n  a \n\n b  \n", "a \n\n b", "a \n\n b  \n"},
      {"x\xE2\x80\xA8", "x\xE2\x80\xA8", "x\xE2\x80\xA8"},              // U+2028 is no white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::trim(c.in), c.trimmed) << c.in;
    EXPECT_EQ(text::trimStart(c.in), c.trimmedStart) << c.in;
  }
  // An invalid byte at the end is a character of its own, not white space.
  EXPECT_EQ(text::trim(" a\xFF "), "a\xFF");
}

TEST(Text, LinesEndOnlyAtLineFeeds) {
  using L = std::vector<std::string>;
  EXPECT_EQ(text::lines(""), L{});
  EXPECT_EQ(text::lines("\n"), L{""});
  EXPECT_EQ(text::lines("a\r\nb"), (L{"a\r", "b"}));
  EXPECT_EQ(text::lines("a\n\nb\n"), (L{"a", "", "b"}));
  EXPECT_EQ(text::unlines({"a\r", "", "b"}), "a\r\n\nb\n");
  EXPECT_EQ(text::unlines({}), "");
}

TEST(Paths, LexicalRules) {
  const struct {
    const char *base, *path, *absolved;
  } cases[] = {
      {"/cfg", "tools/r", "/cfg/tools/r"},
      {"/cfg", "/x/./y", "/x/y"},
      {"/cfg", "../r", "/cfg/../r"},
      {"/cfg", "", "/cfg"},
      {"/cfg/", "x", "/cfg/x"},
      {"", "", "."},
      {"", "a//b/", "a/b/"},
      {".", "r", "r"},
      {"../..", "./auth.map", "../../auth.map"},
      {"/cfg", "back\\slash", "/cfg/back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::absolve(c.base, c.path), c.absolved) << c.base << " | " << c.path;

  const struct {
    const char *in, *dir, *normal;
  } single[] = {
      {"x", ".", "x"},
      {"/x", "/", "/x"},
      {"/", "/", "/"},
      {"a/b//c", "a/b", "a/b/c"},
      {"a/b/", "a/b", "a/b/"},
      {"./a/./b/.", "./a/./b", "a/b/"},
      {"./", ".", "./"},
      {"/./", "/.", "/"},
      {"//home", "/", "/home"},
      {"../../frobbit.config", "../..", "../../frobbit.config"},
      {"/w/app/../frobbit.config", "/w/app/..", "/w/app/../frobbit.config"},
  };
  for (const auto& c : single) {
    EXPECT_EQ(paths::directoryPart(c.in), c.dir) << c.in;
    EXPECT_EQ(paths::normalise(c.in), c.normal) << c.in;
  }
  EXPECT_EQ(paths::join("a", "/b"), "/b");
  EXPECT_EQ(paths::join("", "b"), "b");
  EXPECT_EQ(paths::join("a", ""), "a");
  EXPECT_EQ(paths::join(".", ".frobbits-evaluation"), "./.frobbits-evaluation");
}

}  // namespace
}  // namespace corvane
