// The drill listing and the live-evidence words: fixed texts that read and write nothing,
// under both programs and in the usage answers of the drill words.
#include <gtest/gtest.h>

#include "frobbits/drills/data.hpp"
#include "frobbits/evidence/online.hpp"
#include "goldens.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(DrillTexts, ListingPolicyAndSelfTestWords) {
  const std::string listing = frobbits::drills::compileDrillsText();
  // Each answer ends with its own line feed and the program adds one more.
  const std::string& bare = listing;
  const std::string policy(frobbits::evidence::onlineEvidencePolicyText());
  const std::vector<Golden> goldens = {
      {{"compile-drills"}, bare},
      {{"compile-drills", "x"}, bare},
      {{"drill-run"}, "drill-run expects a drill id\n" + bare},
      {{"drill-fix-run"}, "drill-fix-run expects a drill id\n" + bare},
      {{"assess-drill", "a", "b"}, "assess-drill expects a drill id\n" + bare},
      {{"online-evidence-policy"}, policy},
      {{"online-evidence-policy", "ignored"}, policy},
      {{"cog-online-evidence-self-test"},
       "cog-online-evidence-self-test: ok\noffline-markers-detected: ok\nonline-sample-accepted: ok\n"
       "zero-escape-histogram-accepted: ok\npositive-escape-histogram-rejected: ok\n"
       "live-deep-without-gearbox-count: ok\n"},
      {{"cog-online-evidence-self-test", "x"}, "cog-online-evidence-self-test expects no arguments"},
  };
  expectGoldens("frobbits", goldens);
  expectGoldens("corvane-agent", {{{"compile-drills", "x"}, bare}, {{"compile-drills"}, bare}});
}

}  // namespace
}  // namespace corvane::e2e
