/*
 * Pins the rules of the workflow value types: how a workflow state is derived from its stages, how
 * state names are written and parsed, and how records are shown as text and compared. The text
 * form follows Haskell's derived Show, including its string escapes and its parentheses by
 * precedence. The tests work on values in memory only, built by the two small helpers or in place.
 */
#include "frobbits/workflow/types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace frobbits::workflow {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;
using S = StageState;
using W = WorkflowState;

// Sets just the id and the state; the other fields keep their defaults, which StageTextFormFields
// relies on when it expects an empty workflow id and plan version 0.
WorkflowStage stageIn(StageState state) {
  WorkflowStage s;
  s.stageId = "s";
  s.stageState = state;
  return s;
}

// The plan version is negative on purpose of the text form test: -5 must appear there without
// parentheses.
AccelerateWorkflow workflow() {
  return AccelerateWorkflow{"workflow-b-1", "bounty", "b", "ledger-and-sons", "ledger", -5, W::WorkflowRunning,
                            "unstarted",    "r1",     "2026-01-01T00:00:00Z", "2026-01-02T00:00:00Z"};
}

TEST(WorkflowTypes, DeriveStateIgnoresOrder) {
  // The rows fit one precedence. Superseded stages are ignored, and with nothing left the result
  // is pending. Otherwise an available, assigned, running or landed stage gives running, then
  // blocked wins over failed, and failed over pending. Completed needs the remaining stages to be
  // verified: verified with superseded completes, verified with pending does not.
  const struct {
    std::vector<StageState> stages;
    WorkflowState derived;
  } cases[] = {
      {{}, W::WorkflowPending},
      {{S::StageSuperseded, S::StageSuperseded}, W::WorkflowPending},
      {{S::StageVerified, S::StageSuperseded}, W::WorkflowCompleted},
      {{S::StageVerified, S::StagePending}, W::WorkflowPending},
      {{S::StageBlocked, S::StageFailed}, W::WorkflowBlocked},
      {{S::StageFailed, S::StagePending, S::StagePending}, W::WorkflowFailed},
      {{S::StageBlocked, S::StageAvailable}, W::WorkflowRunning},
      {{S::StageLanded}, W::WorkflowRunning},
      {{S::StageFailed, S::StageBlocked, S::StageAssigned, S::StageVerified}, W::WorkflowRunning},
      {{S::StageRunning, S::StageSuperseded}, W::WorkflowRunning},
      {{S::StagePending}, W::WorkflowPending},
  };
  for (const auto& c : cases) {
    auto states = c.stages;
    // next_permutation stops at the last order in sorted sequence, so starting unsorted would skip
    // some. Failed with two pending stages gives three distinct orders, and four different states
    // give 24. The do-while form still checks the empty list once.
    std::sort(states.begin(), states.end());
    do {
      std::vector<WorkflowStage> stages;
      for (auto s : states) stages.push_back(stageIn(s));
      EXPECT_EQ(deriveWorkflowState(stages), c.derived) << show(states) << " gave " << show(deriveWorkflowState(stages));
    } while (std::next_permutation(states.begin(), states.end()));
  }
}

TEST(WorkflowTypes, StateNamesRoundTrip) {
  const char* stageNames[] = {"pending", "available", "assigned", "running", "landed",
                              "verified", "blocked", "failed", "superseded"};
  // The cast ties each name to the enumerator's numeric position, so reordering the enum fails
  // here. A new state needs a name in the array and a higher bound.
  for (int i = 0; i < 9; ++i) {
    const auto state = static_cast<StageState>(i);
    EXPECT_EQ(renderStageState(state), stageNames[i]);
    EXPECT_EQ(parseStageState(renderStageState(state)), state);
  }
  const char* workflowNames[] = {"pending", "running", "completed", "blocked", "failed"};
  for (int i = 0; i < 5; ++i) {
    const auto state = static_cast<WorkflowState>(i);
    EXPECT_EQ(renderWorkflowState(state), workflowNames[i]);
    EXPECT_EQ(parseWorkflowState(renderWorkflowState(state)), state);
  }
  // Parsing ignores letter case but does not trim or accept prefixes, as the refused inputs below
  // show.
  EXPECT_EQ(parseStageState("PENDING"), S::StagePending);
  EXPECT_EQ(parseStageState("SuperSeded"), S::StageSuperseded);
  EXPECT_EQ(parseWorkflowState("Completed"), W::WorkflowCompleted);
  for (const char* bad : {" pending", "pending ", "", "completed", "pend"}) EXPECT_FALSE(parseStageState(bad)) << bad;
  // These are stage names, or padded or empty text. Only pending, running, blocked and failed
  // belong to both enums.
  for (const char* bad : {"available", "assigned", "landed", "verified", "superseded", " running", ""})
    EXPECT_FALSE(parseWorkflowState(bad)) << bad;
}

TEST(WorkflowTypes, WorkflowTextForm) {
  const std::string form = show(workflow());
  EXPECT_EQ(form,
            R"(AccelerateWorkflow {workflowId = "workflow-b-1", workflowSourceKind = "bounty", workflowSourceId = "b", )"
            R"(workflowFirmId = "ledger-and-sons", workflowManager = "ledger", workflowPlanVersion = -5, )"
            R"(workflowState = WorkflowRunning, workflowBaseRevision = "unstarted", workflowCurrentRevision = "r1", )"
            R"(workflowCreatedAt = "2026-01-01T00:00:00Z", workflowUpdatedAt = "2026-01-02T00:00:00Z"})");
  // A record gets parentheses from precedence 11 upwards, the level of a function argument, and
  // stays bare at 10.
  EXPECT_EQ(showAt(10, workflow()), form);
  EXPECT_EQ(showAt(11, workflow()), "(" + form + ")");
  EXPECT_EQ(show(std::vector<AccelerateWorkflow>{}), "[]");
  EXPECT_EQ(show(std::vector<AccelerateWorkflow>{workflow(), workflow()}), "[" + form + "," + form + "]");
  EXPECT_EQ(show(std::vector<WorkflowState>{W::WorkflowPending, W::WorkflowRunning, W::WorkflowCompleted,
                                                W::WorkflowBlocked, W::WorkflowFailed}),
            "[WorkflowPending,WorkflowRunning,WorkflowCompleted,WorkflowBlocked,WorkflowFailed]");
  // A constructor without fields stays bare at the argument level and above.
  for (int prec : {0, 11, 12}) EXPECT_EQ(showAt(prec, S::StageRunning), "StageRunning");
}

TEST(WorkflowTypes, StageTextFormFields) {
  WorkflowStage s = stageIn(S::StageLanded);
  // The literal is split because a hex escape takes in every hex digit after it, so the 5 would
  // join \xA9. The character is code point 233. Before a digit the output needs \& to keep \233
  // from reading as \2335; before x it does not.
  s.stageObjective = "\xC3\xA9" "5 \xC3\xA9x";
  s.stageFailureContext = "a\tb\nc\r\"";
  s.stageDependencies = {"d1", "d2"};
  s.stageCapabilities = {"haskell"};
  // The smallest 64-bit value has no positive counterpart, so printing it by negating first would
  // overflow.
  s.stageSpend = std::numeric_limits<std::int64_t>::min();
  const std::string form = show(s);
  EXPECT_TRUE(form.starts_with(R"(WorkflowStage {stageWorkflowId = "", stagePlanVersion = 0, stageId = "s", )")) << form;
  EXPECT_NE(form.find(R"(stageObjective = "\233\&5 \233x")"), std::string::npos) << form;
  EXPECT_NE(form.find(R"(stageDependencies = ["d1","d2"], stageCapabilities = ["haskell"], )"), std::string::npos);
  EXPECT_NE(form.find(R"(stageAttemptedOperators = [], stageState = StageLanded, )"), std::string::npos);
  EXPECT_NE(form.find("stageSpend = -9223372036854775808, "), std::string::npos);
  EXPECT_NE(form.find(R"(stageFailureContext = "a\tb\nc\r\"")"), std::string::npos);
  EXPECT_TRUE(form.ends_with(R"(, stageUpdatedAt = ""})"));
  // The newline in the failure context must come out as an escape, which keeps a shown record on
  // one line.
  EXPECT_EQ(form.find('\n'), std::string::npos);

  WorkflowStage later = s;
  later.stageUpdatedAt = "2026-01-01T00:00:00Z";
  // Equality covers the update stamp too, so two stages that differ in nothing else are unequal.
  EXPECT_NE(s, later);
  EXPECT_EQ(s, WorkflowStage(s));
}

TEST(WorkflowTypes, PlanAndTransitionTextForms) {
  const WorkflowPlan plan{"w", 2, -1, "accepted", "ref", "h", "", "t"};
  EXPECT_EQ(show(plan),
            R"(WorkflowPlan {planWorkflowId = "w", planVersion = 2, planParentVersion = -1, planStatus = "accepted", )"
            R"(planContextRef = "ref", planContextHash = "h", planFailureRef = "", planCreatedAt = "t"})");
  EXPECT_EQ(showAt(11, plan), "(" + show(plan) + ")");
  // List elements are shown without parentheses and joined by a bare comma, unlike the comma and
  // space between record fields.
  EXPECT_EQ(show(std::vector<WorkflowPlan>{plan, plan}), "[" + show(plan) + "," + show(plan) + "]");

  const WorkflowTransition t{"transition-1", "w", "s", "pending", "available", "", "why\t\"now\"", "", "", "t"};
  const std::string form = show(t);
  EXPECT_TRUE(form.starts_with(R"(WorkflowTransition {transitionId = "transition-1", )")) << form;
  EXPECT_NE(form.find(R"(transitionFrom = "pending", transitionTo = "available")"), std::string::npos);
  EXPECT_NE(form.find(R"(transitionReason = "why\t\"now\"")"), std::string::npos);

  WorkflowPlan stampedLater = plan;
  stampedLater.planCreatedAt = "u";
  EXPECT_NE(plan, stampedLater);
  WorkflowTransition shouted = t;
  shouted.transitionReason = "WHY\t\"NOW\"";
  // Record text is compared with regard to case, although state names are parsed without it.
  EXPECT_NE(t, shouted);

  AccelerateWorkflow touched = workflow();
  touched.workflowUpdatedAt = "2026-01-03T00:00:00Z";
  EXPECT_NE(workflow(), touched);
  EXPECT_EQ(workflow(), workflow());
}

}  // namespace
}  // namespace frobbits::workflow
