// Router rows: firm workflows.
#include <array>

#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/workflow/programs.hpp"
#include "frobbits/workflow/revise.hpp"
#include "frobbits/workflow/routes.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::router {

// Binds the firm workflow words to the workflow services and publishes them as one table through
// workflowRows. The row's shape settles how many arguments a binding receives and whether trailing
// words are joined, so a shape and the indexes used in its binding must change together.
// workflowContinue stands outside the unnamed namespace because services.hpp offers it to other
// callers, who have to supply the workflow id themselves.
std::string workflowContinue(const Args& args) { return workflow::workflowContinueRoute(args[0]); }

namespace {

std::string workflowAdvance(const Args& args) { return workflow::workflowAdvanceRoute(args[0]); }
std::string workflowCreate(const Args& args) { return workflow::workflowCreateRoute(args[0], args[1], args[2]); }
std::string createProgramWorkflow(const Args& args) {
  return workflow::createProgramWorkflow(args[0], args[1], args[2]);
}
std::string linkWorkflowToWorkboard(const Args& args) { return workflow::linkWorkflowToWorkboard(args[0], args[1]); }
std::string workflowProgramsText(const Args&) { return workflow::workflowProgramsText(); }
std::string reassignWorkflowStage(const Args& args) {
  return workflow::reassignWorkflowStage(args[0], args[1], args[2]);
}
// The third argument is the whole reason, already joined by the fixedAndText(3) shape: "w1 ann too
// slow now" arrives as "w1", "ann" and "too slow now".
std::string workflowReplan(const Args& args) { return workflow::workflowReplanRoute(args[0], args[1], args[2]); }
// Works like the replan binding with one more leading word: fixedAndText(4) passes three words as
// given and joins the fourth and later ones into args[3].
std::string reviseWorkflowThroughPallex(const Args& args) {
  return workflow::reviseWorkflowThroughPallex(args[0], args[1], args[2], args[3]);
}
std::string workflowState(const Args& args) { return workflow::workflowStateRoute(args[0]); }
std::string workflowStoreStatus(const Args&) { return workflow::workflowStoreStatusRoute(); }

// With exactly(k) a surplus word is refused with the usage text, while with fixedAndText(k) it
// becomes part of the reason; both refuse fewer than k arguments. The order of the placeholders in
// a usage text matches the positions its binding reads.
constexpr std::array rows = {
    Row{"workflow-advance", exactly(1), "workflow-advance expects <workflow-id>", &workflowAdvance},
    Row{"workflow-continue", exactly(1), "workflow-continue expects <workflow-id>", &workflowContinue},
    Row{"workflow-create", exactly(3), "workflow-create expects <bounty-id> <firm-id> <manager>", &workflowCreate},
    Row{"workflow-create-program", exactly(3), "workflow-create-program expects <program-id> <firm-id> <manager>",
        &createProgramWorkflow},
    Row{"workflow-link-workboard", exactly(2), "workflow-link-workboard expects <workflow-id> <job-id>",
        &linkWorkflowToWorkboard},
    Row{"workflow-programs", ignored(), "", &workflowProgramsText},
    Row{"workflow-reassign", exactly(3), "workflow-reassign expects <workflow-id> <stage-id> <manager>",
        &reassignWorkflowStage},
    Row{"workflow-replan", fixedAndText(3), "workflow-replan expects <workflow-id> <manager> <reason>",
        &workflowReplan},
    Row{"workflow-revise", fixedAndText(4), "workflow-revise expects <workflow-id> <stage-id> <manager> <reason>",
        &reviseWorkflowThroughPallex},
    Row{"workflow-state", exactly(1), "workflow-state expects <workflow-id>", &workflowState},
    Row{"workflow-store", ignored(), "", &workflowStoreStatus},
};

}  // namespace

std::span<const Row> workflowRows() { return rows; }

}  // namespace frobbits::router
