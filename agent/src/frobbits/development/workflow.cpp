/*
 * Gives a development job a workflow with one stage and keeps the job's intent in that stage's
 * class. ensureDevelopmentWorkflow looks for an active workflow of the job: when there is none it
 * has one created, shaped and linked, otherwise it decodes the intent from the stored stage,
 * compares it with the requested one and links again. Stages are read back from the workflow store
 * each time, so the class names written when shaping must be those the decoding accepts.
 */
#include "frobbits/development/workflow.hpp"

#include "frobbits/firms.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::development {

namespace {

using workflow::AccelerateWorkflow;
using workflow::WorkflowStage;

constexpr std::string_view kUnknownJobObjective = "restore the current submission to a clean Veyrin vaziroz";

// The link succeeded exactly when its report opens with the success line: a job id holding the
// word "failed" must not read as a failed link.
corvane::Result<void> linkToJob(std::string_view workflowId, std::string_view jobId) {
  const std::string report = workflow::linkWorkflowToWorkboard(workflowId, jobId);
  const std::string_view ok = "workflow-link-workboard: ok";
  // The success line must end right there, so "workflow-link-workboard: okay" counts as a failure;
  // a report that is nothing but that line passes by the size test.
  if (report.starts_with(ok) && (report.size() == ok.size() || report[ok.size()] == '\n')) return corvane::success();
  return corvane::fail(report);
}

corvane::Result<std::vector<WorkflowStage>> stagesOf(const AccelerateWorkflow& w) {
  auto all = workflow::store::readWorkflowStages();
  if (!all) return all;
  std::vector<WorkflowStage> own;
  // Keeps the order in which the store returned the stages. No match gives an empty list, not an
  // error, and the callers judge the count.
  for (auto& s : all.value())
    if (s.stageWorkflowId == w.workflowId) own.push_back(std::move(s));
  return own;
}

}  // namespace

std::string developmentIntentName(DevelopmentIntent intent) {
  return intent == DevelopmentIntent::DevelopmentRepair ? "repair" : "implementation";
}

// developmentWorkflowIntent compares against these same two strings, and falseCleanVerification
// looks for the repair one, so a new spelling would have to reach them and the stages already
// stored.
std::string developmentStageClass(DevelopmentIntent intent) {
  return intent == DevelopmentIntent::DevelopmentRepair ? "repair-or-verify" : "implementation";
}

std::vector<std::string> developmentCapabilities(DevelopmentIntent intent) {
  if (intent == DevelopmentIntent::DevelopmentRepair) return {"haskell"};
  return {"haskell", "verification"};
}

std::string developmentExpectedOutput(DevelopmentIntent intent) {
  return intent == DevelopmentIntent::DevelopmentRepair
             ? "compile-clean governed repository or precise blocked evidence"
             : "accepted governed implementation landing followed by a clean Veyrin vaziroz";
}

// Used twice for a new workflow, as its acceptance text at creation and as its stage's
// verification text, which keeps the two alike.
std::string developmentAcceptance(DevelopmentIntent intent) {
  return intent == DevelopmentIntent::DevelopmentRepair
             ? "the repository reaches a clean Veyrin vaziroz or returns a precise contextual or architectural block"
             : "an accepted Veyrin landing exists and a subsequent full Veyrin vaziroz succeeds";
}

std::string developmentObjective(std::string_view jobId) {
  // The first job with the id wins, and its title is returned even when empty; the fallback is for
  // an unknown id alone.
  for (const auto& job : workboard::mergedJobsIO())
    if (job.jobId == jobId) return job.jobTitle;
  return std::string(kUnknownJobObjective);
}

corvane::Result<void> configureDevelopmentStage(DevelopmentIntent intent, const AccelerateWorkflow& w) {
  auto stages = stagesOf(w);
  if (!stages) return corvane::fail(stages.error());
  // Checked before anything is stored. developmentWorkflowIntent reads the first stage alone, so a
  // further stage could disagree with it unnoticed.
  if (stages.value().size() != 1) return corvane::fail("development workflow must contain exactly one bounded stage");
  WorkflowStage stage = std::move(stages.value()[0]);
  stage.stageClass = developmentStageClass(intent);
  stage.stageRepositoryScope = "repository";
  stage.stageCapabilities = developmentCapabilities(intent);
  stage.stageExpectedOutput = developmentExpectedOutput(intent);
  stage.stageVerification = developmentAcceptance(intent);
  return workflow::store::storeWorkflowStages(w.workflowId, {stage});
}

corvane::Result<std::string> createDevelopmentWorkflow(const CompileTarget& target, std::string_view jobId,
                                                       std::string_view operatorName, DevelopmentIntent intent) {
  const auto firm = firmForOperator(operatorName);
  if (!firm) return corvane::fail("assigned operator has no firm: " + std::string(operatorName));
  const std::string objective = developmentObjective(jobId);
  // Only the digest of this text is handed on; its input varies with the intent, the objective and
  // the repository, the one part of the target used here.
  const std::string context = "intent: " + developmentIntentName(intent) + "\n" + objective + "\n" +
                              target.ctRepository +
                              "\nFrobbit owns the bounded loop; Pallex retrieves and reasons; Veyrin reads, lands, and "
                              "vazirozes.\n";
  const auto created = workflow::createAcceptedWorkflow(
      "development", jobId, *firm, firm->firmManager, "workboard:" + std::string(jobId),
      workflow::store::contentDigest(context), {objective}, developmentAcceptance(intent));
  if (!created) return corvane::fail(created.error());
  // Shaping precedes linking, so by the time the job is linked the stored stage already carries
  // the class of its intent.
  if (auto shaped = configureDevelopmentStage(intent, created.value()); !shaped) return corvane::fail(shaped.error());
  if (auto linked = linkToJob(created.value().workflowId, jobId); !linked) return corvane::fail(linked.error());
  return created.value().workflowId;
}

corvane::Result<DevelopmentIntent> developmentWorkflowIntent(const AccelerateWorkflow& w) {
  auto stages = stagesOf(w);
  if (!stages) return corvane::fail(stages.error());
  if (stages.value().empty()) return corvane::fail("development workflow has no stages");
  const std::string& cls = stages.value()[0].stageClass;
  if (cls == "implementation") return DevelopmentIntent::DevelopmentImplementation;
  if (cls == "repair-or-verify") return DevelopmentIntent::DevelopmentRepair;
  return corvane::fail("unsupported development stage class: " + cls);
}

corvane::Result<std::string> ensureDevelopmentWorkflow(const CompileTarget& target, std::string_view jobId,
                                                       std::string_view operatorName, DevelopmentIntent intent) {
  const auto active = workflow::activeWorkflowForSource("development", jobId);
  if (!active) return corvane::fail(active.error());
  // Two levels are tested: first the result, for a failed lookup, then the value inside it, for no
  // active workflow. Target and operator matter only on this branch.
  if (!active.value()) return createDevelopmentWorkflow(target, jobId, operatorName, intent);
  const AccelerateWorkflow& found = *active.value();
  const auto existing = developmentWorkflowIntent(found);
  // An intent that cannot be read is refused like a differing one, its error standing after
  // "existing=". Asking for a repair while an implementation is active gives
  // "existing=implementation; requested=repair".
  if (!existing || existing.value() != intent)
    return corvane::fail("active workflow intent differs: existing=" +
                         (existing ? developmentIntentName(existing.value()) : existing.error()) +
                         "; requested=" + developmentIntentName(intent));
  if (auto linked = linkToJob(found.workflowId, jobId); !linked) return corvane::fail(linked.error());
  return found.workflowId;
}

}  // namespace frobbits::development
