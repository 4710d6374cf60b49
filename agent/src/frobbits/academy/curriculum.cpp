/*
 * Keeps the progression suites in one constant table and derives everything else from it.
 * trialSuites builds the table on its first call, lookupTrialSuite searches it by id, and
 * trialCurriculumText renders its suites through renderTrialSuite, so a suite added to the table
 * reaches both the lookup and the printed text. trialQualificationBounty and renderTrialSuite work
 * only from the suite they are handed.
 */
#include "frobbits/academy/curriculum.hpp"

#include "corvane/core/text.hpp"

namespace frobbits::academy {

const std::vector<TrialSuite>& trialSuites() {
  // The initialisers are positional. After the taskflow steps come the compile, landed,
  // intelligence, taskflow and overall thresholds, so the first suite's 75, 100, 60, 0, 70 asks
  // 100 of landed and 0 of taskflow, in step with its empty step list. The five share one type, so
  // reordering the struct's fields would move the numbers without a compile error.
  static const std::vector<TrialSuite> suites = {
      {"frobbit-foundation-suite", "simple compiler correction and report coalescence", Rank::PreFrobbit,
       {"drill-hs-101", "drill-hs-102"}, {2}, {}, 75, 100, 60, 0, 70},
      {"frobbit-advanced-suite", "typed repairs, lifecycle reasoning, and blocker ordering", Rank::Frobbit,
       {"drill-hs-201", "drill-hs-202"}, {1, 3}, {}, 78, 75, 68, 0, 74},
      {"vadire-qualification-suite", "multi-step coding orchestration through an Zuriduraza taskflow", Rank::Frobbit,
       {"drill-hs-301", "drill-hs-302"}, {3, 5, 6},
       {"recover requirements and define a bounded public API",
        "split implementation into dependency-ordered source changes",
        "design positive, negative, and boundary verification",
        "identify stopping conditions and produce a concise handoff"},
       82, 80, 75, 75, 80},
  };
  return suites;
}

std::optional<TrialSuite> lookupTrialSuite(std::string_view suiteId) {
  for (const auto& s : trialSuites())
    if (s.trialSuiteId == suiteId) return s;
  return std::nullopt;
}

VadireBounty trialQualificationBounty(const TrialSuite& suite) {
  return VadireBounty{"academy-" + suite.trialSuiteId,
                      suite.trialSuiteTitle,
                      16,
                      0,
                      0,
                      "Design a small Haskell event-ledger module with append, lookup, and deterministic replay. "
                      "Return an implementation taskflow, verification gates, and stopping conditions.",
                      "taskflow covers API, implementation order, boundary tests, verification, and a bounded "
                      "completion condition",
                      {"haskell", "implementation", "accelerate", "verification"}};
}

std::string renderTrialSuite(const TrialSuite& s) {
  std::string drills, scenarios;
  // A comma goes in only once the text is non-empty, so the ids 3, 5, 6 become "3,5,6".
  for (const auto& d : s.trialDrillIds) drills += (drills.empty() ? "" : ",") + d;
  for (const auto n : s.trialScenarioIds) scenarios += (scenarios.empty() ? "" : ",") + std::to_string(n);
  return "  " + s.trialSuiteId + " [" + corvane::textform::show(s.trialRequiredRank) + "] " + s.trialSuiteTitle +
         " drills=" + drills + " intelligence=" + scenarios +
         " thresholds=proposal:" + std::to_string(s.trialCompileThreshold) +
         "/landed:" + std::to_string(s.trialLandedThreshold) +
         "/intelligence:" + std::to_string(s.trialIntelligenceThreshold) +
         "/taskflow:" + std::to_string(s.trialTaskflowThreshold) + "/overall:" + std::to_string(s.trialOverallThreshold);
}

const std::string& trialCurriculumText() {
  static const std::string text = [] {
    // These five fixed lines and one line for each of the three suites make up the eight; another
    // suite would make nine.
    std::vector<std::string> lines = {
        "academy curriculum:", "  academy-trial <agent> <suite-id>", "  progression-status <agent>",
        "  every run persists axis scores, evidence, transcript hash, and the active agent policy.",
        "  vadire qualification also requires completed work history and an Zuriduraza taskflow."};
    for (const auto& s : trialSuites()) lines.push_back(renderTrialSuite(s));
    return corvane::joinLines(lines);
  }();
  return text;
}

}  // namespace frobbits::academy
