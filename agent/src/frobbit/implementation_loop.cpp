/*
 * Runs one implementation round around the compile loop. A first loop must end in a clean build;
 * then one model reply is requested, screened and, if accepted, landed through Veyrin, and a
 * second loop checks the result. A fork patch is rewritten to carry the lane agent's name before
 * it lands, while a diff lands as it was returned. Failures after the first loop go through
 * failedReport, which keeps that loop's transcript; a landing goes through combinedReport.
 */
#include "frobbit/implementation_loop.hpp"

#include "corvane/core/text.hpp"
#include "frobbit/landing.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbit {

// The view points into a local static string, so it remains valid after the return.
std::string_view implementationSystemHeader() {
  static const std::string header = corvane::joinLines({
      "You are Mirelant acting as a bounded Haskell repository implementation agent.",
      "Use deep retrieval to locate the exact existing files, conventions, and authority boundaries required by the "
      "task.",
      "Return exactly one governed JSON object and no markdown fence or prose.",
      "For one Haskell or project-descriptor edit, return QX_HS_UNIFIED_DIFF_V1 or QX_HASKELL_PROJECT_UNIFIED_DIFF_V1.",
      "For multiple files, a new file, or a non-Haskell support artefact, return QX_FORK_JSON_PATCH_V1 with agent, "
      "title, and files containing upsert operations.",
      "Only create a new path when the task explicitly requires it. Existing-file upserts must preserve the "
      "retrieved content outside the requested change.",
      "Do not claim completion without a concrete patch.",
      "Import/export shielding is forbidden: never use import lists, import hiding, or module export lists.",
      "Do not perform filesystem operations; Veyrin alone validates and lands the returned JSON.",
  });
  return header;
}

std::string landAgentName(const FrobbitConfig& config) { return config.gcBrannockAgent.value_or("frobbit"); }

// The agent name is stated twice because the reply has to repeat it, but nothing relies on the
// model obeying: normalizeForkPatch overwrites the name anyway. The task goes last so that its own
// line breaks cannot split the labelled lines above it.
std::string implementationPrompt(const FrobbitConfig& config) {
  const std::string agent = landAgentName(config);
  return corvane::joinLines({
      "Implement this task in the governed repository.",
      "repository: " + config.gcRepository,
      "fork-agent: " + agent,
      "When returning QX_FORK_JSON_PATCH_V1 the JSON agent field MUST be exactly: " + agent,
      "Do not use Mirelant, frobbit, or any other agent name in the land payload.",
      "The baseline Veyrin vaziroz is clean; success therefore requires an accepted implementation landing followed "
      "by another clean vaziroz.",
      "task:",
      config.gcTaskContext,
  });
}

std::vector<std::string> implementationDiffArgs(const FrobbitConfig& config, const std::string& diffFile) {
  // Every mode other than LandDiffApply, LandAuto included, takes the submit verb, which carries a
  // note as its third argument.
  if (config.gcLandingMode == LandingMode::LandDiffApply) return {"hs-json-diff-apply", diffFile};
  return {"hs-json-diff-submit", diffFile, "frobbit governed implementation"};
}

// The tag is the first argument and the searched text the second. It is a plain substring test, so
// the tag counts wherever it stands in the reply.
bool isForkPatch(std::string_view reply) { return corvane::contains(kForkPatchTag, reply); }

std::string forceAgentString(std::string_view agent, std::string_view reply) {
  const std::string forced = "  \"agent\": \"" + std::string(agent) + "\",";
  // These are views into the reply, and replaced lines become views into the forced string; both
  // have to live until joinLines has built the result.
  std::vector<std::string_view> lines = corvane::lineFeedLines(reply);
  for (auto& line : lines)
    if (corvane::contains("\"agent\"", line)) line = forced;
  return corvane::joinLines(lines);
}

// Sets the member on the parsed value, adding it when absent, so an object whose text had no agent
// line still ends up with the right name.
corvane::json::Value forceLandAgent(std::string_view agent, corvane::json::Value value) {
  if (value.is_object()) value["agent"] = std::string(agent);
  return value;
}

corvane::Result<std::string> normalizeForkPatch(std::string_view agent, std::string_view reply) {
  // The text rewrite comes before parsing and the member assignment after it. A parse failure
  // returns here, so no half-normalised patch reaches the landing.
  auto value = corvane::json::parse(forceAgentString(agent, reply));
  if (!value) return corvane::fail(value.error());
  return corvane::json::dump(forceLandAgent(agent, std::move(*value)));
}

// The effect is either Veyrin's output or the reason for a refusal, so a reader of the transcript
// finds both in the same place.
std::string implementationBlock(std::string_view proposal, std::string_view telemetry, std::string_view effect) {
  return corvane::joinLines({"implementation-pallex-proposal:", proposal, "implementation-telemetry:", telemetry,
                             "implementation-veyrin-effect:", effect});
}

FrobbitReport failedReport(const FrobbitReport& report, std::string_view message) {
  // Success is false even though the first loop ended clean, because the round is judged by the
  // implementation.
  return FrobbitReport{false, report.grRepairCount, report.grTranscript + "\n" + std::string(message)};
}

// The extra one counts the implementation landing itself: two repairs before it and one after it
// give 4. Success comes from the second loop alone, so a landed proposal that leaves the build
// broken is reported as failed.
FrobbitReport combinedReport(const FrobbitReport& first, std::string_view block, const FrobbitReport& second) {
  return FrobbitReport{second.grSucceeded, first.grRepairCount + second.grRepairCount + 1,
                       first.grTranscript + "\n" + std::string(block) + "\n" + second.grTranscript};
}

FrobbitReport runFrobbitImplementation(const FrobbitConfig& config) {
  const FrobbitReport first = runFrobbitLoop(config);
  // Without a clean baseline the task is not attempted, and the loop's report goes back unchanged.
  if (!first.grSucceeded) return first;
  const auto program = resolveVeyrinProgram();
  if (!program) return failedReport(first, "implementation: Veyrin unavailable\n" + program.error());
  const auto reply = submitQuarnJobViaPallexEvalConfig(config.gcRingDepth, config.gcIterationMax,
                                                       "governed-implementation/1", "any/1",
                                                       std::string(implementationSystemHeader()),
                                                       implementationPrompt(config));
  if (!reply) return failedReport(first, "implementation: Pallex intelligence failed\n" + reply.error());
  // A reference into the reply, which stays alive until the function returns; the lambdas below
  // capture it by reference too.
  const std::string& proposal = reply->submitArtifact;
  const std::string telemetry = liveRuntimeTelemetryText(*reply);
  // Ends the round before any landing, recording the proposal and its telemetry with the reason in
  // place of Veyrin's output.
  const auto refuse = [&](std::string_view effect) {
    return failedReport(first, implementationBlock(proposal, telemetry, effect));
  };
  // The landing and everything after it run while the proposal file exists.
  const auto land = [&](const std::vector<std::string>& verb) {
    const auto [exitedZero, output] = runVeyrin(*program, config, verb);
    const std::string block = implementationBlock(proposal, telemetry, output);
    // Both signs are needed: a zero exit status and an output that isLandOk accepts. Otherwise the
    // second loop does not run.
    if (!exitedZero || !isLandOk(output)) return failedReport(first, block);
    // The second loop starts again at attempt 1 with the same configuration, so it has the full
    // attempt limit whatever the first loop used.
    return combinedReport(first, block, runFrobbitLoop(config));
  };
  // The two content checks stand before the fork-patch branch so that they cover fork patches as
  // well as diffs.
  if (proposalSilencesCompiler(proposal)) return refuse(kCompilerSilencingRejected);
  if (proposalContainsShielding(proposal)) return refuse("Veyrin landing refused: shielding proposal");
  if (isForkPatch(proposal)) {
    const auto patch = normalizeForkPatch(landAgentName(config), proposal);
    if (!patch) return refuse("invalid QX_FORK_JSON_PATCH_V1: " + patch.error());
    // The normalised patch is what lands, while the evidence block keeps the reply as it came. The
    // landing mode plays no part in this branch.
    return withTempFile(*patch, [&](const std::string& file) { return land({"assist-submit", file}); });
  }
  const ProposalKind kind = classifyProposal(proposal);
  if (std::holds_alternative<ProposalFullFile>(kind))
    return refuse("full-file implementation proposal rejected; return governed JSON");
  if (std::holds_alternative<ProposalNeedsContext>(kind)) return refuse("Pallex returned NEEDS-CONTEXT/CANNOT-FIX");
  // Whatever kind is left lands as a diff, with the reply written to the file unchanged.
  return withDiffFile(proposal, [&](const std::string& file) { return land(implementationDiffArgs(config, file)); });
}

}  // namespace frobbit
