/*
 * Builds the prompt of one stage and reads counts and evidence out of transcripts. Transcripts are
 * split at line feeds and matched line by line against fixed prefixes or markers. The lines kept
 * by compilerFailureContext become the stage's failure context in finishStage, and retryContext
 * puts them into the prompt of a later attempt. The prompt is a list of lines in fixed order: the
 * stage's facts, the accepted stages, verified dependencies, retry evidence, closing instructions
 * and an optional packet.
 */
#include "frobbits/workflow/execute/context.hpp"

#include <algorithm>
#include <array>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbits::workflow {

namespace {

// Only the space counts as a blank on transcript lines; a tab hides what follows it.
std::string_view skipBlanks(std::string_view text) {
  const auto pos = text.find_first_not_of(' ');
  // Text made of spaces alone gives an empty view, so callers can test a prefix without checking
  // for npos.
  return pos == std::string_view::npos ? std::string_view{} : text.substr(pos);
}

// These are matched case-sensitively and anywhere in a line, so a marker in the middle of a line
// also keeps that line.
constexpr std::array<std::string_view, 6> kEvidenceMarkers = {
    "skein:cabal:error", "skein:cabal:err-cont", "skein:cabal:failed", "hs-json-diff", "shielding rejected",
    "terminal:"};

bool isEvidenceLine(std::string_view line) {
  return std::any_of(kEvidenceMarkers.begin(), kEvidenceMarkers.end(),
                     [&](std::string_view marker) { return line.find(marker) != std::string_view::npos; });
}

std::vector<WorkflowStage> byOrder(std::vector<WorkflowStage> stages) {
  std::stable_sort(stages.begin(), stages.end(),
                   [](const WorkflowStage& a, const WorkflowStage& b) { return a.stageOrder < b.stageOrder; });
  return stages;
}

// Blank: nothing left once the leading line feeds and then the spaces after them are gone.
bool isBlankPacket(std::string_view packet) {
  // The order matters: two line feeds followed by spaces are blank, but a space followed by a line
  // feed is not, because line feeds are skipped at the start alone.
  const auto afterFeeds = packet.find_first_not_of('\n');
  if (afterFeeds == std::string_view::npos) return true;
  return packet.find_first_not_of(' ', afterFeeds) == std::string_view::npos;
}

}  // namespace

std::optional<std::int64_t> numberAfter(std::string_view prefix, std::string_view line) {
  const auto rest = skipBlanks(line);
  if (!rest.starts_with(prefix)) return std::nullopt;
  // Spaces are dropped on both sides of the prefix, so "  provider-calls:  3" and
  // "provider-calls:3" both leave "3" to be read.
  return corvane::intlex::readInteger(skipBlanks(rest.substr(prefix.size())), corvane::intlex::IntMode::NumberAfter);
}

// The prefix alone counts and no number is read: "attempt: 1" and "attempt: 1" again make two
// attempts.
std::int64_t compileAttemptsFromTranscript(std::string_view transcript) {
  std::int64_t count = 0;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (skipBlanks(line).starts_with("attempt:")) ++count;
  return count;
}

std::int64_t providerCallsFromTranscript(std::string_view transcript) {
  // The sum is unsigned because signed overflow is undefined in C++. Lines without a readable
  // number add nothing, so figures of 2 and 3 with one unreadable line give 5.
  std::uint64_t sum = 0;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (const auto n = numberAfter("provider-calls:", line)) sum += static_cast<std::uint64_t>(*n);
  return static_cast<std::int64_t>(sum);
}

std::string compilerFailureContext(std::string_view transcript) {
  std::string kept;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (isEvidenceLine(line)) kept.append(line).push_back('\n');
  return shortenContext(kept);
}

std::string shortenContext(std::string_view context) {
  // Counting code points rather than bytes keeps the cut from splitting a multi-byte character. A
  // text of exactly 2400 comes back unchanged; one of 2401 keeps 2400 and gains the marker, so the
  // result is longer than the limit.
  if (corvane::utf8::count(context) <= kEvidenceLimit) return std::string(context);
  return corvane::utf8::take(context, kEvidenceLimit) + std::string(kEvidenceCutMarker);
}

std::vector<std::string> retryContext(const WorkflowStage& stage) {
  if (stage.stageFailureContext.empty()) return {};
  return {std::string(kRetryHeading), stage.stageFailureContext};
}

std::vector<WorkflowStage> activeStages(const std::vector<WorkflowStage>& stages) {
  std::vector<WorkflowStage> kept;
  for (const auto& s : stages)
    if (s.stageState != StageState::StageSuperseded) kept.push_back(s);
  return byOrder(std::move(kept));
}

std::vector<std::string> dependencyContext(const std::vector<WorkflowStage>& stages, const WorkflowStage& stage) {
  std::vector<WorkflowStage> verified;
  for (const auto& s : stages) {
    // The walk goes over the stages, not over the dependency ids, so an id listed twice gives one
    // line and an id without a stage gives none. Dependencies that are not yet verified are left
    // out without a note.
    const bool isDependency = std::find(stage.stageDependencies.begin(), stage.stageDependencies.end(), s.stageId) !=
                              stage.stageDependencies.end();
    if (isDependency && s.stageState == StageState::StageVerified) verified.push_back(s);
  }
  if (verified.empty()) return {"  none"};
  std::vector<std::string> lines;
  for (const auto& s : byOrder(std::move(verified)))
    lines.push_back("  " + s.stageId + " revision=" + s.stageResultRevision + " evidence=" + s.stageEvidenceRef +
                    " objective=" + s.stageObjective);
  return lines;
}

std::string buildStageContextWithCadence(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                         const WorkflowStage& stage, std::string_view packet) {
  std::vector<std::string> lines = {
      "Persistent Zuriduraza workflow: " + workflow.workflowId,
      "Large-task source: " + workflow.workflowSourceKind + ":" + workflow.workflowSourceId,
      "Owning firm: " + workflow.workflowFirmId + "; manager: " + workflow.workflowManager,
      "Accepted plan version: " + std::to_string(workflow.workflowPlanVersion),
      "Trusted input revision: " + stage.stageInputRevision,
      "Current stage: " + stage.stageId,
      "Current objective: " + stage.stageObjective,
      "Repository scope: " + stage.stageRepositoryScope,
      "Expected output: " + stage.stageExpectedOutput,
      "Verification condition: " + stage.stageVerification,
      "Accepted workflow stages:",
  };
  // The stage being prompted is listed here too, unless it is superseded.
  for (const auto& s : activeStages(stages)) lines.push_back("  " + s.stageId + ": " + s.stageObjective);
  lines.emplace_back("Verified dependency results:");
  for (auto& line : dependencyContext(stages, stage)) lines.push_back(std::move(line));
  for (auto& line : retryContext(stage)) lines.push_back(std::move(line));
  lines.emplace_back("Only verified dependency results are trusted. Failed proposals are excluded.");
  lines.emplace_back("Return one governed JSON unified diff for this bounded stage.");
  // A blank packet adds neither itself nor the separating empty line, so the prompt then ends with
  // the instruction above.
  if (!isBlankPacket(packet)) {
    lines.emplace_back();
    lines.emplace_back(packet);
  }
  return corvane::joinLines(lines);
}

std::string buildStageContext(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                              const WorkflowStage& stage) {
  // The empty packet counts as blank, so this gives the same prompt without a closing section.
  return buildStageContextWithCadence(workflow, stages, stage, {});
}

}  // namespace frobbits::workflow
