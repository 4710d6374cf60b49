/*
 * Checks both outcomes of dispatch against a string stream: a throw that leaves it empty, and a
 * printed answer.
 */
#include "foundation_program/dispatch.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "corvane/core/program_main.hpp"

namespace corvane::foundation_program {
namespace {

TEST(Dispatch, NoWordsFailWithTheMissingOption) {
  std::ostringstream out;
  try {
    dispatch({}, out);
    FAIL() << "no failure";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.detail, "user error (missing corvane-foundation option)");
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(out.str(), "");
}

// The space stays inside one word, so the whole word is echoed as the unknown option, still with
// status 0.
TEST(Dispatch, TheWordsAreNeverSplit) {
  std::ostringstream out;
  EXPECT_EQ(dispatch({"cog-foundation-smoke extra"}, out), 0);
  EXPECT_EQ(out.str(), "\"unknown corvane-foundation option: cog-foundation-smoke extra\"\n");
}

}  // namespace
}  // namespace corvane::foundation_program
