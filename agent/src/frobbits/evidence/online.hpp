#pragma once
// Frobbits.Evidence.Online: whether a Pallex reply counts as live evidence. A reply that is
// empty, reports a transport failure, says it is offline or carries a positive escape count is
// false evidence; the live paths (drills, academy, ring study, scrapheap) refuse it with the
// rejection report. Everything here is pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"

namespace frobbits::evidence {

using frobbit::PallexSubmitResult;

// The text of `online-evidence-policy`: seven lines.
std::string_view onlineEvidencePolicyText();
// The fourteen lower-case phrases that mark a text offline, in the order they are tried.
const std::vector<std::string>& offlineMarkerPhrases();

// The one white-space trim of the system, under the name the evidence tests use.
inline std::string trimEvidence(std::string_view text) { return trimBlock(text); }
// The Pallex client's telemetry line test, under the name the evidence tests use.
inline bool liveRuntimeTelemetryLine(std::string_view line) { return frobbit::liveRuntimeTelemetryLine(line); }

// The first run of ASCII digits in the first line whose trimmed form begins with the prefix;
// nothing without such a line or when that line holds no digit. A run beyond 64 bits
// saturates at the largest count.
std::optional<std::int64_t> parseVerdictEscapeCount(std::string_view text);  // "verdict-escape:"
std::optional<std::int64_t> parseGearboxCount(std::string_view text);        // "gearbox-count:"
// The text without its escape lines whose own count reads 0; every kept line ends with a line
// feed.
std::string withoutZeroEscapeLine(std::string_view text);
// A positive first escape count, or, without a readable one, "verdict-escape:" anywhere.
bool positiveEscapePresent(std::string_view text);

// The rejection report of a reply that failed the test named by the label ("deep" or
// "shallow"): seven lines, the last one the first 120 characters of the artifact as they are.
std::string offlineReason(std::string_view label, const PallexSubmitResult& reply);

// Empty or blank, or holding a marker phrase in any letter case.
bool isOfflineTranscript(std::string_view text);
// The test for the reply of a plain submission: a live artifact, live telemetry beyond its
// zero-escape lines, and no escape count above 0.
bool liveShallowEvidence(const PallexSubmitResult& reply);
// The test for the reply of a deep job: as the plain one, and the telemetry names both
// "provider-calls:" and "quarn-route:".
bool liveDeepEvidence(const PallexSubmitResult& reply);
// The artifact as it stands when the test holds, else the report ("shallow" or "deep") as the
// failure.
corvane::Result<std::string> rejectOfflineArtifact(const PallexSubmitResult& reply);
corvane::Result<std::string> rejectOfflineDeep(const PallexSubmitResult& reply);

// The report of `cog-online-evidence-self-test`: the five checks on built-in samples.
std::string cogOnlineEvidenceSelfTest();

}  // namespace frobbits::evidence
