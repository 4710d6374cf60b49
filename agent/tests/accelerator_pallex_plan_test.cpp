/*
 * Checks the JSON text of a linear plan, against golden files and piece by piece: string escapes,
 * stage dependencies, cadence sentences, agents and owned paths. The plan helper supplies a filled
 * record, so a test changes just the fields it is about. The cadence functions take a step
 * position and describe the one or two steps after it, with a closing sentence where there is
 * none. A seeded random run then parses what the renderer returns, to cover byte strings the
 * tables do not list.
 */
#include "accelerator/pallex_plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>

#include "corvane/core/files.hpp"
#include "corvane/json/json.hpp"

namespace accelerator {
namespace {

// Reads from the directory named by the CORVANE_AGENT_TESTS_DIR macro. A failed read is recorded
// as a failure and gives an empty string, so the result is not dereferenced when it holds an
// error.
std::string golden(const char* name) {
  auto text = corvane::files::readFile(std::filesystem::path(CORVANE_AGENT_TESTS_DIR) / "golden" / "accelerator" / name);
  EXPECT_TRUE(text.ok()) << name;
  return text.ok() ? *text : std::string();
}

LinearPlanSpec plan(std::vector<std::string> agents, std::vector<std::string> steps) {
  LinearPlanSpec p;
  p.planName = "b1";
  p.planWemble = "nvidia";
  p.planQuessel = "frobbits";
  p.planDocVersion = 1;
  p.planGlobalObjective = "Fix the build";
  p.planOperator = "op";
  p.planAgents = std::move(agents);
  p.planRules = {"respect mirelant turn budget"};
  p.planSteps = std::move(steps);
  p.planOwnedPaths = {"src/"};
  // This default hint selects the scouting sentence in the cadence texts, so a test that expects
  // another sentence has to replace it.
  p.planPowerupHints = {"header-location-scout"};
  return p;
}

TEST(PallexPlanText, GoldenTwoStepsTwoAgents) {
  EXPECT_EQ(renderLinearPlan(plan({"ed", "edd"}, {"Read the log", "Patch \"Main\""})), golden("plan_two_steps.json"));
}

TEST(PallexPlanText, GoldenNoSteps) {
  LinearPlanSpec p = plan({}, {});
  p.planName = "empty";
  p.planGlobalObjective = "";
  p.planRules = {};
  EXPECT_EQ(renderLinearPlan(p), golden("plan_no_steps.json"));
}

TEST(PallexPlanText, GoldenSingleAgentNegativeVersion) {
  // The empty name and the repeat drop out, which leaves one effective agent from three entries.
  LinearPlanSpec p = plan({"ed", "", "ed"}, {"Only step"});
  p.planName = "solo";
  p.planDocVersion = -3;
  p.planGlobalObjective = "g";
  p.planRules = {};
  p.planOwnedPaths = {};
  EXPECT_EQ(renderLinearPlan(p), golden("plan_single_agent.json"));
}

TEST(PallexPlanText, EscapeTable) {
  using plantext::jsonString;
  struct Case {
    // The output includes the surrounding quotes. The first case joins a raw literal to an
    // ordinary one, because a raw literal would keep \xC3 as four characters instead of one byte.
    std::string in, out;
  };
  const Case cases[] = {
      {"\"\\\t\f\xC3\xA9", R"("\"\\\t\u000c)" "\xC3\xA9\""},
      {"\b", R"("\u0008")"},
      {"\x7F", R"("\u007f")"},
      {"\xC2\x85", R"("\u0085")"},
      {"\xC2\xA0", "\"\xC2\xA0\""},
      {"a/b", R"("a/b")"},
      {"\r\n", R"("\r\n")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.out;
  EXPECT_EQ(plantext::pad4(0), "0000");
  // The digits are hexadecimal and four is a minimum width: 31 is 1f and becomes 001f, while 65536
  // needs five digits and keeps them all.
  EXPECT_EQ(plantext::pad4(31), "001f");
  EXPECT_EQ(plantext::pad4(159), "009f");
  EXPECT_EQ(plantext::pad4(65536), "10000");
  EXPECT_EQ(plantext::renderStringArray({}), "[]");
  EXPECT_EQ(plantext::renderStringArray({"a", "b"}), R"(["a", "b"])");
  EXPECT_EQ(plantext::renderDependencies(1), "[]");
  EXPECT_EQ(plantext::renderDependencies(-5), "[]");
  // A stage depends on the one just before it and not on the whole chain. Stage 1 and numbers
  // below it have no predecessor.
  EXPECT_EQ(plantext::renderDependencies(10), R"(["stage-9"])");
}

TEST(PallexPlanCadence, ThreeStepTable) {
  LinearPlanSpec p = plan({"ed"}, {"A", "B", "C"});
  // Without hints the header sentence is the plain one, from which the expected texts are built.
  p.planPowerupHints = {};
  const std::string header = " State the next implementation action and the evidence needed to justify another turn.";
  const std::string terminalPlan = "No further slot; close out verification and land evidence.";
  const std::string terminalLook = "n+2 lookahead: terminal after next slot; list stop conditions and residual risk.";
  auto planOf = [&](const char* s) { return std::string("n+1 plan for next slot: Execute one accelerate todo step: ") + s + "." + header; };
  auto lookOf = [](const char* s) { return std::string("n+2 lookahead: ") + s + ". Name blockers, deps, and stop conditions."; };
  struct Case {
    std::int64_t position;
    std::string planText, lookahead;
  };
  // Steps count from 1, so position 1 plans step 2, B, and looks ahead to step 3, C. Position -1
  // would plan step 0, which does not exist, but looks ahead to step 1, A. At the largest integer,
  // adding 1 would overflow, which is undefined for signed numbers, and the closing texts are
  // expected instead.
  const Case cases[] = {
      {1, planOf("B"), lookOf("C")},
      {2, planOf("C"), terminalLook},
      {3, terminalPlan, terminalLook},
      {-1, terminalPlan, lookOf("A")},
      {-2, terminalPlan, terminalLook},
      {std::numeric_limits<std::int64_t>::max(), terminalPlan, terminalLook},
      {std::numeric_limits<std::int64_t>::min(), terminalPlan, terminalLook},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cadencePlanText(p, c.position), c.planText) << c.position;
    EXPECT_EQ(cadenceLookaheadText(p, c.position), c.lookahead) << c.position;
  }
  // An empty step counts as no step, even with later ones.
  LinearPlanSpec gap = plan({"ed"}, {"A", "", "C"});
  EXPECT_EQ(cadencePlanText(gap, 1), terminalPlan);
  // From position 0 the lookahead is step 2, the empty one; C at step 3 does not move up to fill
  // the gap.
  EXPECT_EQ(cadenceLookaheadText(gap, 0), terminalLook);
}

TEST(PallexPlanCadence, HeaderSentence) {
  const std::string patch = "Prefer a minimal patch sequence with explicit verification after each step.";
  const std::string scout = "Locate exact source spans and dependencies before selecting an implementation step.";
  const std::string plain = "State the next implementation action and the evidence needed to justify another turn.";
  struct Case {
    std::vector<std::string> hints;
    std::string sentence;
  };
  // The patch hint outranks the scout hint in either order. A hint must match whole and in the
  // same case, otherwise the plain sentence is used.
  const Case cases[] = {
      {{}, plain},
      {{"header-patch-first"}, patch},
      {{"header-location-scout", "header-patch-first"}, patch},
      {{"header-patch-first", "header-location-scout"}, patch},
      {{"x", "header-location-scout"}, scout},
      {{"Header-Patch-First"}, plain},
      {{"xheader-patch-first"}, plain},
  };
  for (const auto& c : cases) EXPECT_EQ(headerInstruction(c.hints), c.sentence);
  LinearPlanSpec p = plan({"ed"}, {"Fix it."});
  p.planPowerupHints = {"header-location-scout"};
  // The step text is not trimmed, so its own full stop is followed by the one that closes the
  // sentence.
  EXPECT_EQ(cadencePlanText(p, 0),
            "n+1 plan for next slot: Execute one accelerate todo step: Fix it.. Locate exact source spans and "
            "dependencies before selecting an implementation step.");
}

TEST(PallexPlanAgents, EffectiveAgentsAndOwnedPaths) {
  LinearPlanSpec p = plan({"a", "a", "", "b"}, {});
  // Empty names and repeats go, and first-seen order stays. If no name is left the operator stands
  // in, even when it is empty itself.
  EXPECT_EQ(effectiveAgents(p), (std::vector<std::string>{"a", "b"}));
  p.planAgents = {"", ""};
  EXPECT_EQ(effectiveAgents(p), (std::vector<std::string>{"op"}));
  p.planOperator = "";
  EXPECT_EQ(effectiveAgents(p), (std::vector<std::string>{""}));

  struct Case {
    std::vector<std::string> agents, paths, expected;
  };
  // With several distinct agents the track path goes in front unless the plan already lists it,
  // and repeats are dropped. One agent keeps the plan's list as it stands, repeats included, and
  // {ed, ed} counts as one. An empty list gives src/ to a single agent but just the track path to
  // one of several.
  const Case cases[] = {
      {{"ed", "edd"}, {"src/", "src/"}, {"tracks/b1/ed", "src/"}},
      {{"ed"}, {"src/", "src/"}, {"src/", "src/"}},
      {{"ed", "ed"}, {}, {"src/"}},
      {{"ed", "edd"}, {}, {"tracks/b1/ed"}},
      {{"ed", "edd"}, {"tracks/b1/ed", "lib/"}, {"tracks/b1/ed", "lib/"}},
  };
  for (const auto& c : cases) {
    LinearPlanSpec q = plan(c.agents, {});
    q.planOwnedPaths = c.paths;
    EXPECT_EQ(ownedPathsForAgent(q, "ed"), c.expected);
  }
  EXPECT_TRUE(multiRules(false).empty());
  EXPECT_EQ(multiRules(true).size(), 2u);
}

TEST(PallexPlanText, EmptyOperatorAndTenthSlot) {
  // With neither agents nor operator, the one effective agent has an empty name, which appears as
  // an empty JSON key. Ten steps are the fewest that give a two-digit stage name.
  LinearPlanSpec p = plan({}, std::vector<std::string>(10, "s"));
  p.planOperator = "";
  const std::string text = renderLinearPlan(p);
  EXPECT_NE(text.find("        \"\": {\n"), std::string::npos);
  EXPECT_NE(text.find("\"notes\": \"Linear accelerate plan via Accelerator.PallexPlan; agent=\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"stage_id\": \"stage-10\",\n          \"dependencies\": [\"stage-9\"],"), std::string::npos);
  EXPECT_NE(text.find("\"stage_id\": \"stage-1\",\n          \"dependencies\": [],"), std::string::npos);
  EXPECT_NE(text.find("\"rules\": [\"respect mirelant turn budget\"],"), std::string::npos);
}

// Whatever the plan holds, the text is valid JSON that ends in "}" and one line feed.
TEST(PallexPlanText, AlwaysValidJson) {
  std::vector<LinearPlanSpec> plans;
  // FF FE, the lone lead byte C3 and the encoded surrogate ED A0 80 are not valid UTF-8. The zero
  // byte needs the explicit length, since a string built from the pointer alone would be empty.
  LinearPlanSpec hostile = plan({"\"", "\\", "\n\r\t", "\xFF\xFE", std::string("\0", 1)}, {"\x01\x1F\x7F", "\xC2\x85\xE2\x80\xA8", "\xED\xA0\x80", ""});
  hostile.planName = "\xC3";
  hostile.planRules = {"\b\f", "}"};
  plans.push_back(hostile);
  plans.push_back(plan({}, {}));
  // The seed is fixed and the standard defines this generator's output, so a failing plan comes up
  // again on the next run.
  std::mt19937 rng(7);
  for (int n = 0; n < 50; ++n) {
    auto randomText = [&] {
      std::string s;
      const int len = static_cast<int>(rng() % 12);
      for (int i = 0; i < len; ++i) s += static_cast<char>(rng() % 256);
      return s;
    };
    auto randomList = [&] {
      std::vector<std::string> v;
      const int len = static_cast<int>(rng() % 4);
      for (int i = 0; i < len; ++i) v.push_back(randomText());
      return v;
    };
    // Braced initialisers are evaluated left to right, which ties each random draw to a fixed
    // field. The version is a 32-bit draw minus 2^30, so it can be negative.
    LinearPlanSpec r{randomText(), randomText(), randomText(), static_cast<std::int64_t>(rng()) - (1 << 30),
                     randomText(), randomText(), randomList(), randomList(), randomList(), randomList(), randomList()};
    plans.push_back(r);
  }
  for (const auto& p : plans) {
    const std::string text = renderLinearPlan(p);
    auto parsed = corvane::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error()) << "\n" << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Stops the test before the subtraction below, which would wrap around for a text shorter than
    // two bytes.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  }
}

TEST(PallexPlanRecord, TextFormAndEquality) {
  LinearPlanSpec p = plan({"a", "b"}, {});
  p.planName = "q\"n";
  p.planDocVersion = -2;
  const std::string form = corvane::textform::show(p);
  // A search by rfind from position 0 can match at the very start alone, so this is a prefix
  // check.
  EXPECT_EQ(form.rfind("LinearPlanSpec {planName = \"q\\\"n\", planWemble = ", 0), 0u);
  EXPECT_NE(form.find(", planDocVersion = -2, "), std::string::npos);
  EXPECT_EQ(corvane::textform::showAt(11, p), "(" + form + ")");
  LinearPlanSpec swapped = p;
  swapped.planAgents = {"b", "a"};
  EXPECT_NE(p, swapped);
}

}  // namespace
}  // namespace accelerator
