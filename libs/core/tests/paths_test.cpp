/*
 * Compares the lexical path functions with tables of literal strings: resolving a path against a
 * base, taking the directory part, normalising and joining. The expected results keep `..`
 * segments as written.
 */
#include "corvane/core/paths.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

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

  // Each input goes through both functions, and `a/b/` shows how they differ: its directory part
  // is `a/b`, while the normal form keeps the trailing slash. The directory part is cut but not
  // normalised.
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
  // join keeps a `.` base, whereas absolve drops it: `.` with `r` gives `r`.
  EXPECT_EQ(paths::join(".", ".frobbits-evaluation"), "./.frobbits-evaluation");
}

}  // namespace
}  // namespace corvane
