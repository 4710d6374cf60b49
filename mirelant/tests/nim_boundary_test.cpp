/*
 * Checks the boundary report, which runs a clean-up function over fixed sample answers and prints
 * one result line for each. The first test uses the built-in clean-up and the command route; the
 * second passes in faulty functions to see how failures are printed.
 */
#include "mirelant/nim_boundary.hpp"

#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "mirelant/commands.hpp"
#include "nvidia/nim_cleanup.hpp"

namespace mirelant {
namespace {

TEST(CogNimBoundary, PassesWithTheChatCallsCleanUp) {
  const std::string report = cogNimBoundary();
  EXPECT_EQ(report,
            "cog-nim-boundary: ok\nmax-tokens=4096\nempty-think-prefix=ok\nclosed-think-suffix=ok\n"
            "bare-think-close=ok\npassthrough=ok\n");
  EXPECT_EQ(report.size(), 117u);
  EXPECT_EQ(go("cog-nim-boundary", {}), report);
  EXPECT_EQ(go("cog-nim-boundary", {"x"}), "cog-nim-boundary expects no arguments");
}

TEST(CogNimBoundary, AFaultyCleanUpShowsWhatItReturned) {
  const std::string& open = nvidia::nim::thinkOpenMarker();
  const std::string& close = nvidia::nim::thinkCloseMarker();
  // Returning the input untouched makes each failing line show its sample answer. The last sample
  // needs no cleaning, so it still passes.
  const std::string identity = cogNimBoundaryReport([](std::string_view a) { return std::string(a); });
  EXPECT_EQ(identity, "cog-nim-boundary: ok\nmax-tokens=4096\n"
                      "empty-think-prefix=fail:" + open + close + "avocado\n"
                      "closed-think-suffix=fail:" + open + "reasoning" + close + "\nBRANCH 1: alpha\n"
                      "bare-think-close=fail:" + close + "\n"
                      "passthrough=ok\n");
  // A clean-up that loses the last answer, and one that only gets the case or the end wrong.
  const std::string empty = cogNimBoundaryReport([](std::string_view a) {
    return a == "JOB job-1: ok" ? std::string() : nvidia::nim::finalAnswer(a);
  });
  EXPECT_TRUE(empty.ends_with("bare-think-close=ok\npassthrough=fail:\n")) << empty;
  // Wraps the real clean-up and spoils two results by one character each, so a comparison that
  // ignored case or trailing white space would be caught.
  const std::string nearly = cogNimBoundaryReport([](std::string_view a) {
    std::string r = nvidia::nim::finalAnswer(a);
    if (r == "avocado") r = "Avocado";
    if (r == "JOB job-1: ok") r += "\n";
    return r;
  });
  EXPECT_NE(nearly.find("\nempty-think-prefix=fail:Avocado\n"), std::string::npos) << nearly;
  // Two line feeds end the text: the one added to the result and the one that closes the report
  // line.
  EXPECT_TRUE(nearly.ends_with("passthrough=fail:JOB job-1: ok\n\n")) << nearly;
  // The heading says ok even with failed samples, so a reader must look at the single lines for
  // the outcome.
  EXPECT_TRUE(nearly.starts_with("cog-nim-boundary: ok\n"));
}

}  // namespace
}  // namespace mirelant
