#pragma once
// Frobbit.ImplementationLoop: the implementation round gives one agent one governed chance to
// implement a task: a compile loop, one Pallex implementation turn, the shielding and
// fork-patch checks, one Veyrin landing, and a second compile loop, ending in exactly one of
// nine outcomes with a fixed report. A fork patch is the one reply read as JSON: its agent is
// forced to the lane agent and it is written back compact with sorted keys.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/json/json.hpp"
#include "frobbit/compile_loop.hpp"

namespace frobbit {

// --- the implementation prompt ---

// The system prompt of every implementation turn: nine lines, each followed by a line feed.
std::string_view implementationSystemHeader();
// The lane agent: gcBrannockAgent as it is when present (even empty), else "frobbit".
std::string landAgentName(const FrobbitConfig& config);
// The user prompt: eight lines; the task context goes in unchanged as the last.
std::string implementationPrompt(const FrobbitConfig& config);
// "hs-json-diff-apply" and the file under LandDiffApply; otherwise "hs-json-diff-submit", the
// file and "frobbit governed implementation".
std::vector<std::string> implementationDiffArgs(const FrobbitConfig& config, const std::string& diffFile);

// --- fork patches ---

inline constexpr std::string_view kForkPatchTag = "QX_FORK_JSON_PATCH_V1";

bool isForkPatch(std::string_view reply);
// Every line holding "\"agent\"" replaced whole by `  "agent": "<agent>",` (the name as it is);
// the lines rejoined, each followed by a line feed.
std::string forceAgentString(std::string_view agent, std::string_view reply);
// An object gets its "agent" member set to the name; any other value is returned unchanged.
corvane::json::Value forceLandAgent(std::string_view agent, corvane::json::Value value);
// The line rewrite, the reading of exactly one JSON value, the agent forced again, and compact
// JSON with sorted keys; a failure is the reader's description of the first error.
corvane::Result<std::string> normalizeForkPatch(std::string_view agent, std::string_view reply);
// The evidence block of a round: proposal, telemetry and effect under their labels.
std::string implementationBlock(std::string_view proposal, std::string_view telemetry, std::string_view effect);

// --- the round ---

// The report of a failure after the first compile loop: R1's count and transcript, one line
// feed and the message.
FrobbitReport failedReport(const FrobbitReport& report, std::string_view message);
// The report of a landed proposal: the second loop's success, both counts plus one, and the two
// transcripts around the block.
FrobbitReport combinedReport(const FrobbitReport& first, std::string_view block, const FrobbitReport& second);

FrobbitReport runFrobbitImplementation(const FrobbitConfig& config);

}  // namespace frobbit
