#pragma once
// Frobbits.Workflow.Programs: the catalogue programmes, fixed dependency graphs of work that a
// firm takes on as one workflow. "gan-program-001" turns the GAN jobs of the catalogue into a
// seven-stage workflow whose first and last stages stand for workboard jobs ("quarn-work").
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

struct WorkflowProgram {
  std::string programId;
  std::string programTitle;
  std::vector<std::string> programObjectives;  // one per stage, in stage order
  std::string programCompletion;               // the verification suffix of every stage
};
CORVANE_RECORD(WorkflowProgram, programId, programTitle, programObjectives, programCompletion)

// What the shape table sets on the stage of one order.
struct ProgramStageShape {
  std::string shapeClass;
  std::string shapeScope;
  std::vector<std::string> shapeCapabilities;
};

// The catalogue: "gan-program-001" alone.
const std::vector<WorkflowProgram>& workflowPrograms();
// Row k shapes the stage of order k of "gan-program-001".
const std::vector<ProgramStageShape>& ganStageShape();

// `workflow-programs`: the four fixed lines, each ending with a line feed.
std::string workflowProgramsText();
// `workflow-create-program`: a workflow of the programme for the firm under its manager, with
// its stages reshaped; "workflow-create-program: accepted" and the workflow id, or a refusal.
std::string createProgramWorkflow(std::string_view programId, std::string_view firmId, std::string_view manager);
// Reshapes the workflow's seven stages, by order, with the shape table.
corvane::Result<void> configureProgramStages(const AccelerateWorkflow& workflow);

}  // namespace frobbits::workflow
