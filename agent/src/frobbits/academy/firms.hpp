#pragma once
// Frobbits.Academy.Firms: the firm curricula (fixed training programmes for a built-in firm),
// the stamping of a curriculum onto an accepted workflow's stages, and `firm-academy-run`, which
// takes a firm through one curriculum with the production bounty commands: the manager plans
// the bounty, the curriculum's classes go onto the plan, the manager works it, and the
// workflow's state is recorded in the firm academy ledger.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::academy {

struct FirmCurriculum {
  std::string firmCurriculumId;
  std::string firmCurriculumTitle;
  std::string firmCurriculumTarget;
  bool firmCurriculumPlanningRequired = false;
  std::vector<std::string> firmCurriculumStageClasses;
  std::string firmCurriculumCompletion;
};
CORVANE_RECORD(FirmCurriculum, firmCurriculumId, firmCurriculumTitle, firmCurriculumTarget,
               firmCurriculumPlanningRequired, firmCurriculumStageClasses, firmCurriculumCompletion)

// "firm-foundation-workflow", then "firm-recovery-workflow".
const std::vector<FirmCurriculum>& firmCurricula();
// "  <id>: <title> target=<t> accelerate=True|False stages=<a,b,...> completion=<c>", no line end.
std::string renderFirmCurriculum(const FirmCurriculum& curriculum);
// The report of `firm-academy-curriculum` (built once; further words are ignored).
const std::string& firmAcademyCurriculumText();

// Gives the workflow's active (not superseded) stages the curriculum's classes in stage order
// and appends "; <completion>" to the verification of those at the highest order (when that is
// not below 0). Refused, with nothing written, unless there are exactly as many active stages
// as classes. The workflow's rows are rewritten last: superseded ones first, then the active
// ones by order.
corvane::Result<void> configureCurriculum(const std::string& workflowId, const FirmCurriculum& curriculum);

// The commands a run calls; the defaults are the production ones.
struct FirmAcademyServices {
  // challenge-accelerate-run: bounty id, operator.
  std::function<std::string(const std::string&, const std::string&)> plan;
  // challenge-accelerate-implement: workflow id, manager, target.
  std::function<std::string(const std::string&, const std::string&, const CompileTarget&)> implement;
  std::function<corvane::Result<std::optional<CompileTarget>>()> compileTarget;
};
FirmAcademyServices realFirmAcademyServices();

// The report of `firm-academy-run <firm-id> <curriculum-id>`: looks both up, plans, checks the
// planned workflow is the firm's for the curriculum's bounty, configures it, then runs it.
std::string firmAcademyRunRoute(const std::string& firmId, const std::string& curriculumId,
                                const FirmAcademyServices& services = realFirmAcademyServices());
// Reads the compile target, implements, reads the outcome back, records it and reports.
std::string runFirmCurriculum(const Firm& firm, const FirmCurriculum& curriculum, const std::string& workflowId,
                              const FirmAcademyServices& services = realFirmAcademyServices());

// The rest of the first line beginning "workflow-id: " that is not exactly "workflow-id: none".
std::optional<std::string> workflowIdFromPlanning(std::string_view report);
// The evidence reference of the highest-order stage carrying one (a later row winning a tie), or
// "none".
std::string latestStageEvidence(const std::vector<workflow::WorkflowStage>& stages);

}  // namespace frobbits::academy
