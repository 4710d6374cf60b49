#pragma once
// Frobbits.Development.Intent: the intent of a development job around its firm workflow: read
// from a command's flags, recorded in the notes of the job's workboard row and found again, and
// the reopening of a completed job whose workflow proved only a clean build.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/development/workflow.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::development {

// "--repair" anywhere gives repair, else implementation; both flags are refused with "choose
// either --repair or --implementation". The words come back without the flags.
corvane::Result<std::pair<DevelopmentIntent, std::vector<std::string>>> parseDevelopmentRequest(
    const std::vector<std::string>& arguments);
// The arguments without every whole "--repair" and "--implementation".
std::vector<std::string> withoutIntentFlags(const std::vector<std::string>& arguments);
// The words joined by single blanks, or the intent's default objective when there are none.
std::string developmentObjectiveFor(DevelopmentIntent intent, const std::vector<std::string>& words);
// Vadire for an implementation, Frobbit for a repair.
Rank developmentRank(DevelopmentIntent intent);

// Puts "development-intent=implementation; " or "development-intent=repair; " before the job's
// notes, the rest of its row unchanged.
corvane::Result<void> persistDevelopmentIntent(std::string_view jobId, DevelopmentIntent intent);
// The intent of the job's active development workflow, else the one its notes record (repair
// only when the repair marker stands without the implementation one).
corvane::Result<DevelopmentIntent> developmentIntentForJob(std::string_view jobId);

// A completed workflow (as stored) whose stages are all verified "repair-or-verify" stages with
// no landed diff: it proved a clean build, not an implementation.
bool falseCleanVerification(const workflow::AccelerateWorkflow& workflow,
                            const std::vector<workflow::WorkflowStage>& stages);
// The row open again at the stamp, references emptied, operator and Quarn id kept, the notes
// naming the falsely verified workflow.
WorkboardRow reopenRow(std::string_view stamp, std::string_view previousWorkflowId, const WorkboardRow& row);
// Reopens the completed job of the row when its linked workflow is a false clean-build
// verification (true), with a "reopened" event; false when there is nothing to reopen.
corvane::Result<bool> recoverFalseCleanVerification(const WorkboardRow& row);

}  // namespace frobbits::development
