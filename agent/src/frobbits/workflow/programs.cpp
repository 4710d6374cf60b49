/*
 * Turns a catalogue entry into a stored workflow in two steps: createAcceptedWorkflow stores it
 * with uniform stages, then configureProgramStages reads those stages back and overwrites three
 * fields of each from the shape table. Objectives and shape rows are joined by position alone, so
 * the two lists must change together. The command functions return refusals as text that starts
 * with the command's name, while configureProgramStages returns a Result for its caller to word.
 */
#include "frobbits/workflow/programs.hpp"

#include "frobbits/firms.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits::workflow {

// Built on the first call and kept until the program ends, so createProgramWorkflow can hold a
// pointer to an entry.
const std::vector<WorkflowProgram>& workflowPrograms() {
  static const std::vector<WorkflowProgram> catalogue = {
      WorkflowProgram{"gan-program-001",
                      "simple GAN implementation programme",
                      {"accept the scoped implementation plan described by gan-plan-001",
                       "create the governed Haskell package scaffold described by gan-scaffold-001",
                       "implement generator and discriminator modules described by gan-model-001",
                       "implement the bounded adversarial training loop described by gan-train-001",
                       "add the deterministic smoke command described by gan-smoke-001",
                       "run compile verification and resolve remaining compiler failures",
                       "complete the independent result review described by gan-review-001"},
                      "all implementation stages compile through Veyrin vaziroz and the deterministic smoke stage is "
                      "verified"},
  };
  return catalogue;
}

// Rows follow the objectives: the sixth objective, which runs compile verification, meets the
// sixth row, "verification-only". The empty capability lists of the first and last rows are
// meaningful, since they replace the "haskell" and "closed-loop" set at creation.
const std::vector<ProgramStageShape>& ganStageShape() {
  static const std::vector<ProgramStageShape> shape = {
      {"quarn-work", "workboard:gan-plan-001", {}},
      {"scaffold", "src/", {"haskell", "closed-loop"}},
      {"implementation", "src/", {"haskell", "closed-loop"}},
      {"implementation", "src/", {"haskell", "closed-loop"}},
      {"implementation", "src/", {"haskell", "closed-loop"}},
      {"verification-only", "src/", {"haskell", "closed-loop", "verification"}},
      {"quarn-work", "workboard:gan-review-001", {}},
  };
  return shape;
}

// The stage count, now 7, follows the catalogue, but the id and title are literals, so a new entry
// needs its own line here.
std::string workflowProgramsText() {
  return "workflow programs:\n"
         "  workflow-create-program <program-id> <firm-id> <manager>\n"
         "  catalogue planning and final review remain Quarn workboard jobs; only landed implementation stages enter "
         "Frobbit and Veyrin.\n"
         "  gan-program-001: simple GAN implementation programme stages=" +
         std::to_string(workflowPrograms()[0].programObjectives.size()) + "\n";
}

corvane::Result<void> configureProgramStages(const AccelerateWorkflow& workflow) {
  auto stages = store::stagesForWorkflow(workflow.workflowId);
  if (!stages) return corvane::fail(stages.error());
  const auto& shape = ganStageShape();
  // Checked before the loop because shape[k] is indexed without a bound; on a mismatch nothing is
  // written.
  if (stages.value().size() != shape.size())
    return corvane::fail("GAN workflow stage shape does not match its catalogue objectives");
  // Rows are chosen by position after sorting, not by the stageOrder value, so the order in which
  // the store returns stages does not matter.
  auto sorted = sortStagesByOrder(std::move(stages.value()));
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    sorted[k].stageClass = shape[k].shapeClass;
    sorted[k].stageRepositoryScope = shape[k].shapeScope;
    sorted[k].stageCapabilities = shape[k].shapeCapabilities;
  }
  return store::storeWorkflowStages(workflow.workflowId, sorted);
}

std::string createProgramWorkflow(std::string_view programId, std::string_view firmId, std::string_view manager) {
  const WorkflowProgram* program = nullptr;
  for (const auto& p : workflowPrograms())
    if (p.programId == programId) program = &p;
  if (!program) return "workflow-create-program: unknown program: " + std::string(programId);
  const auto firm = lookupFirm(firmId);
  if (!firm) return "workflow-create-program: unknown firm: " + std::string(firmId);
  if (!firmManagerAccepts(*firm, manager)) return "workflow-create-program: manager does not own firm " + firm->firmId;
  // The digest covers the title and the objectives, eight lines for the present entry, so editing
  // one of them changes the context hash; the completion text is not part of it.
  std::string context = program->programTitle + "\n";
  for (const auto& objective : program->programObjectives) context += objective + "\n";
  const auto created = createAcceptedWorkflow("workboard-program", program->programId, *firm, manager,
                                              "catalogue:" + program->programId, store::contentDigest(context),
                                              program->programObjectives, program->programCompletion);
  if (!created) return "workflow-create-program: failed\nerror: " + created.error();
  // Must follow creation, because the stages are looked up in the store by the new workflow's id.
  if (auto shaped = configureProgramStages(created.value()); !shaped)
    return "workflow-create-program: stage configuration failed\nerror: " + shaped.error();
  return "workflow-create-program: accepted\nworkflow-id: " + created.value().workflowId;
}

}  // namespace frobbits::workflow
