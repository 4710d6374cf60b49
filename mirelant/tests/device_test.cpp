/*
 * Checks the text helpers, the consistency verdict drawn from an artifact and a report, and the
 * printed form and equality of the device type. The verdict and report cases build their input in
 * place and compare the complete output text, so a changed label or line feed fails them.
 */
#include <gtest/gtest.h>

#include "mirelant/corvane_device.hpp"
#include "mirelant/device_commands.hpp"
#include "mirelant/text.hpp"
#include "ring/registry.hpp"

namespace mirelant {
namespace {

// An empty text has no tails, not one empty tail. The infix cases agree with a search over tails:
// an empty needle is found in "x" but not in an empty text.
TEST(MirelantText, PrefixTailsInfix) {
  EXPECT_TRUE(isPrefixOf("", ""));
  EXPECT_TRUE(isPrefixOf("", "x"));
  EXPECT_FALSE(isPrefixOf("x", ""));
  EXPECT_TRUE(isPrefixOf("ab", "abc"));
  EXPECT_FALSE(isPrefixOf("Ab", "abc"));
  EXPECT_TRUE(tails("").empty());
  EXPECT_EQ(tails("abc"), (std::vector<std::string>{"abc", "bc", "c"}));
  // The first character takes two bytes, so two tails are expected; cutting by bytes would give
  // three, one of them starting inside a character.
  EXPECT_EQ(tails("\xC3\xA9z"), (std::vector<std::string>{"\xC3\xA9z", "z"}));
  const struct {
    const char* needle;
    const char* text;
    bool found;
  } cases[] = {{"", "", false},          {"", "x", true},           {"x", "", false},
               {"escape:", "a escape: b", true}, {"escape:", "Escape: b", false}, {"escape:", "escape b", false},
               {"ab", "xxab", true},      {"abc", "ab", false}};
  for (const auto& c : cases) EXPECT_EQ(isInfixOf(c.needle, c.text), c.found) << c.needle << " in " << c.text;
}

// The first two lines stay the same even when the verdict is no. An empty artifact or one
// containing lower-case "escape:" is inconsistent whatever its position in the text. The report is
// matched just as narrowly: "offline" fails, while "offline." and "Offline" pass.
TEST(CogCorvaneMode, Verdicts) {
  const std::string head = "cog-corvane-mode: ok\nmode=live\n";
  const struct {
    std::string artifact;
    std::string report;
    std::string third;
  } cases[] = {
      {"answer", "ok", "consistent=yes"},
      {"", "ok", "consistent=no artifact= report=ok"},
      {"escape: HTTP 500\ndown", "cog-context", "consistent=no artifact=escape: HTTP 500\ndown report=cog-context"},
      {"text then escape: later", "ok", "consistent=no artifact=text then escape: later report=ok"},
      {"Escape: not ours", "ok", "consistent=yes"},
      {"answer", "offline", "consistent=no artifact=answer report=offline"},
      {"answer", "offline.", "consistent=yes"},
      {"answer", "Offline", "consistent=yes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cogCorvaneReport({c.artifact, c.report}), head + c.third + "\n") << c.artifact << " / " << c.report;
}

TEST(CorvaneDevice, FormEqualityAndBinding) {
  using device::MirelantDevice;
  EXPECT_EQ(corvane::textform::show(device::mirelantDevice), "MirelantDevice");
  // A high precedence adds no parentheses, because the shown form is a bare name without
  // arguments.
  EXPECT_EQ(corvane::textform::showAt(11, device::mirelantDevice), "MirelantDevice");
  EXPECT_EQ(corvane::textform::show(std::vector<MirelantDevice>{{}, {}}), "[MirelantDevice,MirelantDevice]");
  EXPECT_TRUE(MirelantDevice{} == MirelantDevice{});
  EXPECT_FALSE(MirelantDevice{} != MirelantDevice{});
  EXPECT_EQ(device::conjunctionCharge(), ring::conjunctionTurnCharge(""));
  EXPECT_FALSE(device::conjunctionCharge().empty());
  EXPECT_EQ(deviceReport({"a", "ok"}), "artifact: a\nreport: ok\n");
}

}  // namespace
}  // namespace mirelant
