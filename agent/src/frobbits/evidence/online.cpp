/*
 * Decides whether a reply is live evidence by searching its artifact and its telemetry for marker
 * phrases and reading the escape count from the telemetry. The escape label is itself a marker
 * phrase, so lines reporting zero escapes are removed before the telemetry is searched; otherwise
 * a good reply would condemn itself. Shallow and deep tests share that telemetry check and differ
 * in how they treat an unreadable count and in the route lines the deep one demands. The reject
 * functions turn a verdict into either the artifact or a report, and a self-test runs the rules on
 * built-in samples.
 */
#include "frobbits/evidence/online.hpp"

#include <limits>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbits::evidence {
namespace {

// This label is also listed among the offline marker phrases, in lower case. Changing one without
// the other would break the handling of zero-escape lines.
constexpr std::string_view kEscapePrefix = "verdict-escape:";
constexpr std::string_view kGearboxPrefix = "gearbox-count:";

// Leading white space is allowed, but letter case must match. A line shorter than the prefix
// simply compares unequal.
bool beginsWhenTrimmed(std::string_view line, std::string_view prefix) {
  return corvane::trimView(line).substr(0, prefix.size()) == prefix;
}

// The first run of ASCII digits of the line, read in decimal and saturating at the largest count.
std::optional<std::int64_t> firstDigitRun(std::string_view line) {
  // The search starts at the first digit wherever it stands, so a sign before it is not seen:
  // "verdict-escape: -2" reads as 2.
  const auto start = line.find_first_of("0123456789");
  if (start == std::string_view::npos) return std::nullopt;
  const auto literal = corvane::intlex::scanUnsignedLiteral(line, start, /*decimalOnly=*/true);
  if (!literal) return std::nullopt;
  // A number too large for the type becomes the maximum, not a missing value, so a huge escape
  // count still reads as positive.
  return corvane::intlex::exactValue(*literal, false).value_or(std::numeric_limits<std::int64_t>::max());
}

// The first line with the prefix settles the answer, even when it holds no digit. For
// "verdict-escape: none" followed by "verdict-escape: 3" the result is empty, not 3.
std::optional<std::int64_t> countAfter(std::string_view prefix, std::string_view text) {
  for (const auto line : corvane::lineFeedLines(text))
    if (beginsWhenTrimmed(line, prefix)) return firstDigitRun(line);
  return std::nullopt;
}

// A line without a readable number compares unequal to 0. It therefore stays in the text, where
// its label still counts as an offline marker.
bool isZeroEscapeLine(std::string_view line) {
  return beginsWhenTrimmed(line, kEscapePrefix) && firstDigitRun(line) == std::int64_t{0};
}

bool has(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// Steps shared by both tests: the telemetry beyond its zero-escape lines must not be offline, and
// a readable escape count must be 0. Without a readable count the plain test also refuses the
// phrase anywhere; the deep test leaves that to the offline test of the cleaned telemetry.
enum class EscapeRule { PhraseRefused, CountOnly };
// Telemetry that is blank once its zero-escape lines are gone also fails, because a blank text
// counts as offline: "verdict-escape: 0" alone does not prove a live run. A nonzero escape line
// after a zero one fails as well, since it is kept and matches a marker phrase.
bool liveTelemetry(std::string_view telemetry, EscapeRule rule) {
  if (isOfflineTranscript(withoutZeroEscapeLine(telemetry))) return false;
  if (const auto count = parseVerdictEscapeCount(telemetry)) return *count == 0;
  return rule == EscapeRule::CountOnly || !has(telemetry, kEscapePrefix);
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view onlineEvidencePolicyText() {
  return "online-evidence-policy:\n"
         "  live paths (academy, closed-loop, scrapheap, production) require live pallex/quarn/mirelant evidence:\n"
         "  non-empty artifact, provider-calls + quarn-route on deep turns, zero verdict-escape, no offline/mock "
         "markers.\n"
         "  tamsket/pallex gearboxes (gearbox-count, gear: lines) are cog/test witnesses via pelvane VerifiedRoute "
         "precogs;\n"
         "  they are not a live operator pass criterion and must not gate runtime success.\n"
         "  curated museum exhibits are labelled and do not require online evidence.\n"
         "  cog-online-evidence-self-test validates offline detection without live model calls.\n";
}

// The list is built on first use and then shared. Entries must be lower case, because
// isOfflineTranscript lowers the text but not the phrases. They match as substrings, so "stub" is
// also found in "stubs".
const std::vector<std::string>& offlineMarkerPhrases() {
  static const std::vector<std::string> phrases = {"report=offline",
                                                   "report: offline",
                                                   "mirelant offline",
                                                   "offline response",
                                                   "escape:",
                                                   "pallex exited nonzero",
                                                   "pallex submit-job failed",
                                                   "verdict-escape:",
                                                   "evidence-kind: response-format-only",
                                                   "mock",
                                                   "stub",
                                                   "placeholder",
                                                   "fake transcript",
                                                   "synthetic evidence"};
  return phrases;
}

std::optional<std::int64_t> parseVerdictEscapeCount(std::string_view text) { return countAfter(kEscapePrefix, text); }

std::optional<std::int64_t> parseGearboxCount(std::string_view text) { return countAfter(kGearboxPrefix, text); }

// Each line is judged by its own count, not by the first one in the text. "a", "verdict-escape:
// 0", "b" becomes "a" and "b", while a line reading "verdict-escape: 2" stays.
std::string withoutZeroEscapeLine(std::string_view text) {
  std::string kept;
  for (const auto line : corvane::lineFeedLines(text))
    if (!isZeroEscapeLine(line)) kept.append(line).push_back('\n');
  return kept;
}

// An unreadable count is treated as an escape: "verdict-escape: none" gives true. So does the
// label in the middle of a line when no line begins with it.
bool positiveEscapePresent(std::string_view text) {
  if (const auto count = parseVerdictEscapeCount(text)) return *count > 0;
  return has(text, kEscapePrefix);
}

// Lists the facts the tests look at without saying which one failed. A deep refusal with
// "quarn-route: missing", for example, can be read straight from the report.
std::string offlineReason(std::string_view label, const PallexSubmitResult& reply) {
  const auto telemetry = frobbit::liveRuntimeTelemetryText(reply);
  const auto presence = [&](std::string_view marker) { return has(telemetry, marker) ? "present" : "missing"; };
  // The count comes from the telemetry before any lines are removed, so a zero is reported as 0
  // and "missing" means that no count could be read.
  const auto escapes = parseVerdictEscapeCount(telemetry);
  std::string out;
  out.append("offline evidence rejected (").append(label).append(")\n");
  out.append("policy: mirelant has no offline mode; fabricated or transport-failed evidence is false\n");
  out.append("artifact-empty: ").append(trimEvidence(reply.submitArtifact).empty() ? "True" : "False").append("\n");
  out.append("provider-calls: ").append(presence("provider-calls:")).append("\n");
  out.append("quarn-route: ").append(presence("quarn-route:")).append("\n");
  out.append("verdict-escape-count: ").append(escapes ? std::to_string(*escapes) : "missing").append("\n");
  out.append("artifact-prefix: ").append(corvane::utf8::take(reply.submitArtifact, 120)).append("\n");
  return out;
}

// Blank text counts as offline, so a reply that says nothing cannot pass as evidence. For the
// rest, one phrase found anywhere is enough.
bool isOfflineTranscript(std::string_view text) {
  const auto trimmed = corvane::trimView(text);
  if (trimmed.empty()) return true;
  const auto lowered = corvane::unicode::toLower(trimmed);
  for (const auto& phrase : offlineMarkerPhrases())
    if (has(lowered, phrase)) return true;
  return false;
}

// The artifact and the telemetry must each pass. A sound artifact does not make up for blank
// telemetry, and a marker phrase in either one refuses the reply.
bool liveShallowEvidence(const PallexSubmitResult& reply) {
  if (trimEvidence(reply.submitArtifact).empty()) return false;
  if (isOfflineTranscript(reply.submitArtifact)) return false;
  return liveTelemetry(frobbit::liveRuntimeTelemetryText(reply), EscapeRule::PhraseRefused);
}

// Needs no escape line at all: telemetry with both route labels and no marker phrase passes.
// Without those labels a reply can pass the shallow test and still fail here.
bool liveDeepEvidence(const PallexSubmitResult& reply) {
  if (isOfflineTranscript(reply.submitArtifact)) return false;
  const auto telemetry = frobbit::liveRuntimeTelemetryText(reply);
  if (!liveTelemetry(telemetry, EscapeRule::CountOnly)) return false;
  return has(telemetry, "provider-calls:") && has(telemetry, "quarn-route:");
}

// A passing artifact is returned untrimmed. Trimming is used only to test whether it is empty.
corvane::Result<std::string> rejectOfflineArtifact(const PallexSubmitResult& reply) {
  if (liveShallowEvidence(reply)) return reply.submitArtifact;
  return corvane::fail(offlineReason("shallow", reply));
}

corvane::Result<std::string> rejectOfflineDeep(const PallexSubmitResult& reply) {
  if (liveDeepEvidence(reply)) return reply.submitArtifact;
  return corvane::fail(offlineReason("deep", reply));
}

// Runs the real tests on fixed samples, so it needs no model call. Each check gets its own line,
// and the first line says "ok" only when all five hold.
std::string cogOnlineEvidenceSelfTest() {
  const std::string_view offlineSamples[] = {"report=offline", "mirelant offline response: avocado",
                                             "escape: api key missing", "evidence-kind: response-format-only"};
  bool markersOk = true;
  for (const auto sample : offlineSamples) markersOk = markersOk && isOfflineTranscript(sample);

  const bool onlineOk = !isOfflineTranscript("ACTION: replace\nLOCATION: src/Foo.hs\nimport Data.List");

  // This sample passes only because its last line is removed first. Searched as it stands, it
  // would match the "verdict-escape:" phrase and count as offline.
  constexpr std::string_view zeroEscapeSample = "provider-calls: 3\nquarn-route: pallex.deep-ring\nverdict-escape: 0";
  const bool zeroEscapeOk = parseVerdictEscapeCount(zeroEscapeSample) == std::int64_t{0} &&
                            !isOfflineTranscript(withoutZeroEscapeLine(zeroEscapeSample));

  const auto positive = parseVerdictEscapeCount("verdict-escape: 2");
  const bool positiveEscapeRejected = positive && *positive > 0;

  // The gearbox lines are there to show that they carry no weight: the deep test reads no gearbox
  // count, so a count of 0 and a made-up gear must not change the verdict.
  const PallexSubmitResult deepSample{"patched module",
                                      {"provider-calls: 4", "quarn-route: pallex.deep-ring-config submit-job mirelant-chat/1",
                                       "verdict-escape: 0", "gearbox-count: 0", "gear: forged.should.not.gate.live"}};
  const bool liveDeepOk = liveDeepEvidence(deepSample);

  const auto word = [](bool ok) { return ok ? "ok" : "fail"; };
  const bool all = markersOk && onlineOk && zeroEscapeOk && positiveEscapeRejected && liveDeepOk;
  std::string out;
  out.append("cog-online-evidence-self-test: ").append(word(all)).append("\n");
  out.append("offline-markers-detected: ").append(word(markersOk)).append("\n");
  out.append("online-sample-accepted: ").append(word(onlineOk)).append("\n");
  out.append("zero-escape-histogram-accepted: ").append(word(zeroEscapeOk)).append("\n");
  out.append("positive-escape-histogram-rejected: ").append(word(positiveEscapeRejected)).append("\n");
  out.append("live-deep-without-gearbox-count: ").append(word(liveDeepOk)).append("\n");
  return out;
}

}  // namespace frobbits::evidence
