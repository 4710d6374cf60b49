#pragma once
// Frobbits.Workflow.Execute.Context: the text a stage's bounded loop carries into its model
// turns, and what a stage transcript says about its attempts: how many compile attempts it
// records, how many provider calls it reports, and the compiler lines that tell the next
// attempt why this one went wrong. Pure text functions: no file is read, nothing can fail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The compiler evidence a stage keeps is cut after this many code points, with the marker.
inline constexpr std::size_t kEvidenceLimit = 2400;
inline constexpr std::string_view kEvidenceCutMarker = " ...<truncated>";
inline constexpr std::string_view kRetryHeading = "Compiler evidence from the prior stage attempt:";

// The integer after `prefix` at the start of `line` (after spaces), when it is the whole rest
// of the line: spaces may stand between prefix and number, nothing after it.
std::optional<std::int64_t> numberAfter(std::string_view prefix, std::string_view line);
// The lines that begin (after spaces) with "attempt:".
std::int64_t compileAttemptsFromTranscript(std::string_view transcript);
// The sum of the figures on "provider-calls:" lines, wrapping in 64 bits.
std::int64_t providerCallsFromTranscript(std::string_view transcript);
// The lines holding one of the build or landing markers, each followed by a line feed, cut by
// `shortenContext`; the empty text when none does.
std::string compilerFailureContext(std::string_view transcript);
// At most kEvidenceLimit code points are kept; a longer text ends with kEvidenceCutMarker.
std::string shortenContext(std::string_view context);
// The heading and the stage's failure context as one element; nothing when it is empty.
std::vector<std::string> retryContext(const WorkflowStage& stage);

// The stages the prompt lists as accepted: all but superseded ones, stably by order.
std::vector<WorkflowStage> activeStages(const std::vector<WorkflowStage>& stages);
// The verified dependencies of the stage, stably by order, or the single line "  none".
std::vector<std::string> dependencyContext(const std::vector<WorkflowStage>& stages, const WorkflowStage& stage);
// The stage prompt; a packet that is not blank closes it after an empty line.
std::string buildStageContextWithCadence(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                         const WorkflowStage& stage, std::string_view packet);
std::string buildStageContext(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                              const WorkflowStage& stage);

}  // namespace frobbits::workflow
