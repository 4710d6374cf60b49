#pragma once
// Frobbits.Workflow.Execute.Result: what becomes of a stage once its bounded loop has run. The
// stage transcript lands as an evaluation record; the stage takes its counters, references and
// compiler evidence; one or two stored transitions give it its outcome; the operator's profile
// and, for a bounty, the accelerator hear of it. Only a verified stage moves the workflow's
// trusted revision. Every operation answers with the round's report text; failures are texts.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frobbit/compile_loop.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The verification build's (passed, output), when one ran after the loop.
using StageVerification = std::optional<std::pair<bool, std::string>>;

// Whether a landing text tells of a record that was written whole: its first line is
// "landed: ok". Names inside the text (ledger path, evidence reference) do not matter.
bool landingSucceeded(const std::string& landingText);

std::string finishStage(const frobbit::FrobbitReport& report, const StageVerification& verification,
                        std::int64_t subcontractCharge, const AccelerateWorkflow& workflow,
                        const std::vector<WorkflowStage>& stages, const WorkflowStage& stage);
// Lands the stage's record under `recordId` and answers with the landing text unchanged.
std::string recordStageEvidence(const AccelerateWorkflow& workflow, const WorkflowStage& stage,
                                const std::string& transcript, bool verifiedByRun, const std::string& recordId,
                                const std::string& transcriptHash);
std::string completeLandedStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                const WorkflowStage& stage, const std::string& verifiedRevision,
                                const std::string& landedDiffRef, const std::string& evidenceRef);
std::string completeCleanRepairStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                     const WorkflowStage& stage, const std::string& verifiedRevision,
                                     const std::string& evidenceRef);
std::string failAfterLanding(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                             const WorkflowStage& stage, const std::string& evidenceRef,
                             const std::string& unverifiedRevision);
std::string failStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                      const WorkflowStage& stage, const std::string& evidenceRef);
// Blocks a stage that could not be run; the report ends with "reason: " and the reason.
std::string blockStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                       const WorkflowStage& stage, const std::string& reason);

}  // namespace frobbits::workflow
