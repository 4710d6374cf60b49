/*
 * Runs a firm through a curriculum on the ordinary workflow store and reports the result as text.
 * firmAcademyRunRoute looks up the firm and curriculum, has the bounty planned, checks that the
 * planned workflow belongs to the firm and lets configureCurriculum fit its stages to the
 * curriculum. Only then does runFirmCurriculum implement the workflow, read its final state from
 * the store and record an attempt. The outside steps come in through FirmAcademyServices, while
 * the store and the attempt ledger are reached directly.
 */
#include "frobbits/academy/firms.hpp"

#include <algorithm>
#include <cstdint>

#include "corvane/core/text.hpp"
#include "frobbits/academy/firm_ledger.hpp"
#include "frobbits/challenges/implement.hpp"
#include "frobbits/challenges/zuriduraza.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits::academy {

using workflow::StageState;
using workflow::WorkflowStage;

// The stage classes are matched to a plan's stages by position, and their number is the number of
// active stages a plan must have. Both curricula list four, so a plan with three or five active
// stages is refused by configureCurriculum.
const std::vector<FirmCurriculum>& firmCurricula() {
  static const std::vector<FirmCurriculum> table = {
      {"firm-foundation-workflow", "sequential parser implementation with compile-confirmed handoffs",
       "bounty-json-lines-001", true, {"scaffold", "implementation", "implementation", "verification"},
       "all required workflow stages verified and bounty settlement accepted"},
      {"firm-recovery-workflow", "sequential table-reader implementation with reassignment recovery",
       "bounty-toml-reader-001", true, {"implementation", "implementation", "verification", "recovery"},
       "all required workflow stages verified after any explicit revision or reassignment"},
  };
  return table;
}

std::string renderFirmCurriculum(const FirmCurriculum& c) {
  return "  " + c.firmCurriculumId + ": " + c.firmCurriculumTitle + " target=" + c.firmCurriculumTarget +
         " accelerate=" + (c.firmCurriculumPlanningRequired ? "True" : "False") +
         " stages=" + workflow::store::joinOn(',', c.firmCurriculumStageClasses) +
         " completion=" + c.firmCurriculumCompletion;
}

// The text is built once, on the first call, and the returned reference stays valid for the rest
// of the program.
const std::string& firmAcademyCurriculumText() {
  static const std::string text = [] {
    std::string out =
        "firm academy curriculum:\n"
        "  firm-academy-run <firm-id> <curriculum-id>\n"
        "  production workflow persistence, matching, Frobbit, and Veyrin paths are used without academy "
        "shortcuts.\n"
        "  firm completion and each operator contribution remain separate ledger facts.\n";
    for (const auto& c : firmCurricula()) out += renderFirmCurriculum(c) + "\n";
    return out;
  }();
  return text;
}

// Gives each active stage of the workflow its class from the curriculum and adds the completion
// condition to the final stage. Every check comes before the single store call at the end, so a
// failed read or a wrong stage count leaves the stored stages as they were.
corvane::Result<void> configureCurriculum(const std::string& workflowId, const FirmCurriculum& curriculum) {
  const auto all = workflow::store::readWorkflowStages();
  if (!all) return corvane::fail(all.error());
  // Superseded stages are set apart so that they neither count towards the required number nor
  // take up a class. They are still handed back to the store below, together with the active ones.
  std::vector<WorkflowStage> superseded;
  std::vector<WorkflowStage> active;
  for (const auto& s : all.value()) {
    if (s.stageWorkflowId != workflowId) continue;
    (s.stageState == StageState::StageSuperseded ? superseded : active).push_back(s);
  }
  // Classes are given out by position, so the stages must be in work order first. The stable sort
  // keeps stages of equal order as they were read, which makes the assignment repeatable.
  std::stable_sort(active.begin(), active.end(),
                   [](const WorkflowStage& a, const WorkflowStage& b) { return a.stageOrder < b.stageOrder; });
  const auto& classes = curriculum.firmCurriculumStageClasses;
  if (active.size() != classes.size())
    return corvane::fail("accepted plan has " + std::to_string(active.size()) + " stages but curriculum requires " +
                         std::to_string(classes.size()));
  // The highest order marks the end of the plan, not the last position. With orders 1, 2, 3, 3
  // both stages of order 3 get the completion text.
  std::int64_t finalOrder = 0;
  for (const auto& s : active) finalOrder = std::max(finalOrder, s.stageOrder);
  for (std::size_t k = 0; k < active.size(); ++k) {
    active[k].stageClass = classes[k];
    if (active[k].stageOrder == finalOrder) active[k].stageVerification += "; " + curriculum.firmCurriculumCompletion;
  }
  superseded.insert(superseded.end(), active.begin(), active.end());
  return workflow::store::storeWorkflowStages(workflowId, superseded);
}

// The production set of steps; a caller can pass other functions to run the same flow without real
// planning or implementation.
FirmAcademyServices realFirmAcademyServices() {
  return {&challenges::challengeAccelerateRun, &challenges::challengeAccelerateImplement, &readCompileTarget};
}

// Takes the first line that starts with the key and names a workflow, stepping over "workflow-id:
// none". From "workflow-id: none" followed by "workflow-id: w7" the result is "w7". The id is only
// text at this point, so the caller must check it against the store before using it.
std::optional<std::string> workflowIdFromPlanning(std::string_view report) {
  constexpr std::string_view key = "workflow-id: ";
  for (const auto line : corvane::lineFeedLines(report)) {
    if (!line.starts_with(key) || line == "workflow-id: none") continue;
    return std::string(line.substr(key.size()));
  }
  return std::nullopt;
}

// Sorts a copy, so the caller's stages keep their order.
std::string latestStageEvidence(const std::vector<WorkflowStage>& stages) {
  // Ascending by order, ties in file order: the last one carrying evidence is the latest.
  auto sorted = stages;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WorkflowStage& a, const WorkflowStage& b) { return a.stageOrder < b.stageOrder; });
  return challenges::latestEvidence(sorted);
}

namespace {

// The pointer leads into the static table of firmCurricula and so never dangles; null means the id
// is unknown.
const FirmCurriculum* lookupCurriculum(const std::string& id) {
  const auto& table = firmCurricula();
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const FirmCurriculum& c) { return c.firmCurriculumId == id; });
  return it == table.end() ? nullptr : &*it;
}

// The planned workflow must be the firm's own for the curriculum's bounty: its id came from
// report text that may embed a model's output, and configuring rewrites that workflow's stages.
corvane::Result<void> checkOwnership(const std::string& workflowId, const Firm& firm,
                                     const FirmCurriculum& curriculum) {
  const auto found = workflow::store::workflowById(workflowId);
  if (!found) return corvane::fail(found.error());
  if (found.value().workflowFirmId != firm.firmId ||
      found.value().workflowSourceId != curriculum.firmCurriculumTarget)
    return corvane::fail("workflow " + workflowId + " does not belong to firm " + firm.firmId + " for bounty " +
                         curriculum.firmCurriculumTarget);
  return {};
}

}  // namespace

// Each step returns its own report text as soon as it fails, and the later steps do not run. The
// two lookups come first so that a mistyped id is answered before any planning is started.
std::string firmAcademyRunRoute(const std::string& firmId, const std::string& curriculumId,
                                const FirmAcademyServices& services) {
  // The built-in table, not the leaderboard's firms enriched from the ledgers.
  const auto firm = lookupFirm(firmId);
  if (!firm) return "firm-academy-run: unknown firm: " + firmId;
  const FirmCurriculum* curriculum = lookupCurriculum(curriculumId);
  if (!curriculum) return "firm-academy-run: unknown curriculum: " + curriculumId + "\n" + firmAcademyCurriculumText();
  const std::string planning = services.plan(curriculum->firmCurriculumTarget, firm->firmManager);
  const auto workflowId = workflowIdFromPlanning(planning);
  // The planning report is added in full, because it is the only account of why no workflow came
  // out.
  if (!workflowId) return "firm-academy-run: planning did not create or recover an accepted workflow\n" + planning;
  auto configured = checkOwnership(*workflowId, *firm, *curriculum);
  // Configuring runs only when the ownership check has passed. Otherwise the result still holds
  // that check's error, and the line below reports whichever of the two failed.
  if (configured) configured = configureCurriculum(*workflowId, *curriculum);
  if (!configured) return "firm-academy-run: curriculum configuration failed\nerror: " + configured.error();
  return runFirmCurriculum(*firm, *curriculum, *workflowId, services);
}

// Expects a workflow that has already been checked and configured, and does neither itself. Once
// the implementation has been called, later read or ledger failures are worked into the report and
// no longer end the run.
std::string runFirmCurriculum(const Firm& firm, const FirmCurriculum& curriculum, const std::string& workflowId,
                              const FirmAcademyServices& services) {
  // The target has two layers: a failed read is an error, while a successful read may still hold
  // no target. Both end the run before any implementation work, and neither leaves a row in the
  // attempt ledger.
  const auto target = services.compileTarget();
  if (!target) return "firm-academy-run: compile target unavailable\nerror: " + target.error();
  if (!target.value()) return "firm-academy-run: compile target is not configured";
  const std::string implementation = services.implement(workflowId, firm.firmManager, *target.value());
  // The outcome is read back from the store after the implementation and not taken from its report
  // text. If that read fails, the attempt is still recorded, with the outcome "unavailable".
  const auto workflowRead = workflow::store::workflowById(workflowId);
  const std::string outcome =
      workflowRead ? workflow::renderWorkflowState(workflowRead.value().workflowState) : "unavailable";
  std::string evidence = "none";
  // When the stages cannot be read, the evidence stays "none" and the run goes on.
  if (const auto stages = workflow::store::readWorkflowStages()) {
    std::vector<WorkflowStage> own;
    // Superseded stages are included here, unlike in configureCurriculum, so their evidence is
    // also passed to latestStageEvidence.
    for (const auto& s : stages.value())
      if (s.stageWorkflowId == workflowId) own.push_back(s);
    evidence = latestStageEvidence(own);
  }
  // The empty last field is the stamp, which recordFirmAcademyAttempt sets itself.
  const auto recorded = recordFirmAcademyAttempt(
      {firm.firmId, curriculum.firmCurriculumId, workflowId, outcome, evidence, ""});
  // A row that could not be written shows only in the "academy-ledger" line; the outcome and the
  // implementation report are given all the same.
  return "firm-academy-run:\nfirm: " + firm.firmId + "\ncurriculum: " + curriculum.firmCurriculumId +
         "\nworkflow-id: " + workflowId + "\nfirm-outcome: " + outcome +
         "\noperator-contributions: workflow stage assignments and transitions\nacademy-ledger: " +
         (recorded ? std::string("recorded") : "failed: " + recorded.error()) + "\n" + implementation;
}

}  // namespace frobbits::academy
