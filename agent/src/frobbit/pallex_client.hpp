#pragma once
// Frobbit.PallexClient: the agent's ground floor towards its sibling programs: the text and
// path rules, the search for "frobbit.config" and its key=value entries, and the evaluation
// root ".frobbits-evaluation" beside it. Nothing is cached: every call searches and reads
// again, so an edited or moved configuration takes effect at the next call.
//
// Expected failures come back as texts (a Result's error). A failure of the file system (the
// program's own path cannot be read, a file cannot be read, a folder cannot be made) is not
// turned into text: it is thrown as std::runtime_error and ends the command through the
// program main wrapper.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/paths.hpp"
#include "corvane/core/result.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/textform.hpp"

namespace frobbit {

// The shared text and path rules under the names the sibling client uses.
using corvane::trim;
using corvane::paths::absolve;
inline bool pallexIsPrefixOf(std::string_view prefix, std::string_view text) {
  return corvane::isPrefixOf(prefix, text);
}
// "-" for a blank charge, so that the charge keeps its place in an argument vector; any other
// charge unchanged, not trimmed.
std::string chargeSlot(std::string_view charge);

// Key and value pairs in file order; duplicate keys all stay, and users take the first.
using ConfigEntries = std::vector<std::pair<std::string, std::string>>;

// Where "frobbit.config" was found (the directory part of the matching candidate, relative or
// absolute as found, never normalised) and what it holds.
struct LocatedConfig {
  std::string configDir;
  ConfigEntries entries;
};

inline constexpr std::string_view kConfigNotFound = "frobbit.config not found near executable or working directory";

// Tries, in order: two folders above the executable's folder, the working directory, and the
// one to five folders above it. The first entry that exists and is not a directory wins.
// A failure is the not-found text; an unreadable executable path or configuration file is not
// turned into text but thrown (std::runtime_error) and ends the command.
corvane::Result<LocatedConfig> locateFrobbitConfig();
ConfigEntries parseConfig(std::string_view text);
// The value of the first entry with exactly this key.
std::optional<std::string> configValue(const ConfigEntries& entries, std::string_view key);
// The Veyrin configuration and repository beside the configuration: <dir>/../machine.wemble/
// veyrin.config and <dir>/../.., normalised.
corvane::Result<std::pair<std::string, std::string>> defaultCompilePaths();

// --- the evaluation root ---
// Every operation searches for the configuration anew and gives its not-found text on
// failure. The paths are joined to the configuration directory as found, never normalised.

// The default "manifest.txt", tagged FROBBITS_EVAL_ENV_V1 (26 lines).
extern const std::string_view frobbitsManifestText;

corvane::Result<std::string> frobbitsEvaluationRootPath();
// The evaluation root joined with a name (a file or folder of the root, or a path below it).
corvane::Result<std::string> frobbitsRootEntry(std::string_view name);
corvane::Result<std::string> frobbitsManifestPath();
corvane::Result<std::string> frobbitsWorkboardPath();
corvane::Result<std::string> frobbitsEvaluationsLogPath();
corvane::Result<std::string> frobbitsEvidenceDirPath();
corvane::Result<std::string> frobbitsEvaluationLedgerPath();
// Creates the root folder; returns its path.
corvane::Result<std::string> ensureFrobbitsEvaluationRoot();
// Creates the root and its "evidence" folder and writes the default manifest when none is
// there (an existing one is never read or changed); returns the root.
corvane::Result<std::string> ensureFrobbitsEnvironmentDirs();
// The environment set-up, then the path of the leaderboard ledger (not created here).
corvane::Result<std::string> ensureFrobbitsEvaluationLedger();

// --- child runs of the siblings ---
// Every run waits for its child, with no time-out, and drains both outputs at once. Pipes are
// decoded leniently (invalid UTF-8 becomes U+FFFD). A program that cannot be started is not
// turned into text: the runner's start failure is thrown and ends the command.

// One sibling run: the reply (exit status 0: the trimmed standard output, unquoted when it is
// exactly one text literal) or the failure text, and the exit status beside it, so that a
// failed run whose output happens to look like a reply is never taken for a success.
struct SiblingReply {
  std::string text;
  int exitStatus = 0;
  bool succeeded() const { return exitStatus == 0; }
};
// The status of a Pallex run whose pipes could not be made, so that no child ran.
inline constexpr int kNoChildStatus = -1;

// Pallex runs show their progress: the agent's standard input is passed through, and each
// standard-error line is echoed to the agent's standard error as it arrives and kept for the
// failure text "pallex exited nonzero: <kept lines, trimmed><standard output, trimmed>". When
// the pipes to the child cannot be made, the text is "pallex exited nonzero: could not open
// process pipes" (Quarn runs throw instead).
SiblingReply runPallex(const std::string& program, const std::vector<std::string>& args);
// Quarn runs are quiet: an empty, closed standard input, nothing echoed; the failure text is
// "quarn exited nonzero: <standard error, trimmed><standard output, trimmed>".
SiblingReply runQuarn(const std::string& program, const std::vector<std::string>& args);
// Whether a text kept from a Quarn run is that run's failure text (where only the text was kept,
// as for a collected job).
bool isFailedQuarnRunText(std::string_view text);

// Program resolution through the resolver named by "runtime": started anew on every call with
// "resolve-program-path", the authority (taken against the configuration directory), the
// consumer and the program name. The answer is the first line of its output, trimmed, and
// must name an existing entry that is not a directory; it is returned exactly as printed.
corvane::Result<std::string> resolveFrobbitsProgram();
corvane::Result<std::string> resolveVeyrinProgram();
corvane::Result<std::string> resolvePallexProgram();
corvane::Result<std::string> resolveQuarnProgram();

// One "assist-submit" call of Veyrin, run like a Pallex job; "veyrin-submit failed: <message>"
// when Veyrin cannot be resolved.
std::string submitJsonViaVeyrin(const std::string& veyrinConfig, const std::string& first, const std::string& second);

// --- sibling replies ---

// A parsed Pallex reply: the artifact (the block after "artifact: ", unquoted when it is one
// text literal) and every gear line of the reply, trimmed, in reply order.
struct PallexSubmitResult {
  std::string submitArtifact;
  std::vector<std::string> submitGearbox;
};
CORVANE_RECORD(PallexSubmitResult, submitArtifact, submitGearbox)

// A line whose trimmed form begins with one of the twelve field prefixes; it ends an artifact.
bool replyFieldLine(std::string_view line);
// A line that begins, untrimmed, with "artifact: ".
bool artifactLine(std::string_view line);
// The artifact line without its prefix and the lines after it up to the first field line.
std::vector<std::string> extractArtifactBlock(const std::vector<std::string>& lines);
std::vector<std::string> parsePallexGearbox(std::string_view reply);
// Nothing exactly when the reply has no artifact line.
std::optional<PallexSubmitResult> parseSubmitJobReply(std::string_view reply);
std::optional<std::string> parseSubmitJobArtifact(std::string_view reply);
bool liveRuntimeTelemetryLine(std::string_view line);
std::vector<std::string> liveRuntimeTelemetry(const PallexSubmitResult& result);
std::string liveRuntimeTelemetryText(const PallexSubmitResult& result);
// The first readable "provider-calls:" value among the gear lines.
std::optional<std::int64_t> pallexProviderCalls(const PallexSubmitResult& result);
// Every readable "provider-calls:" value of a list of gear lines, in line order.
std::vector<std::int64_t> pallexProviderCalls(const std::vector<std::string>& gearLines);
// The job id of Quarn's "submitted <job-id>" acknowledgement; nothing for any other reply.
std::optional<std::string> parseJobId(std::string_view reply);

// --- Pallex job entry points ---
// Every model turn of the agent is one Pallex job: resolve Pallex, run it once with the verb,
// the route "mirelant-chat/1", profile, contract, budget (below 1 sent as "1"), charge slot
// and payload, and read the reply. A run that exits non-zero, or whose reply has no
// "artifact: " line, fails with "pallex <verb> failed: " and the whole text of the run.

using PallexJob = corvane::Result<PallexSubmitResult>;
using PallexAnswer = corvane::Result<std::string>;

// The shared job run (verb "submit-job" or "deep-submit-job").
PallexJob submitQuarnJobViaPallexEvalBudget(std::int64_t budget, const std::string& verb, const std::string& profile,
                                            const std::string& contract, const std::string& charge,
                                            const std::string& payload);
// The shared deep-config run: "deep-submit-job-config" with the ring depth as given.
PallexJob submitQuarnJobViaPallexEvalConfig(std::int64_t ringDepth, std::int64_t budget, const std::string& profile,
                                            const std::string& contract, const std::string& charge,
                                            const std::string& payload);
PallexAnswer submitQuarnJobViaPallexBudget(std::int64_t budget, const std::string& verb, const std::string& profile,
                                           const std::string& contract, const std::string& charge,
                                           const std::string& payload);
PallexJob submitQuarnJobViaPallexEval(const std::string& verb, const std::string& profile, const std::string& contract,
                                      const std::string& charge, const std::string& payload);
PallexAnswer submitQuarnJobViaPallex(const std::string& verb, const std::string& profile, const std::string& contract,
                                     const std::string& charge, const std::string& payload);
PallexAnswer chatViaPallex(const std::string& charge, const std::string& payload);
PallexAnswer chatSeedViaPallex(const std::string& charge, const std::string& payload);
PallexJob chatSeedViaPallexEval(const std::string& charge, const std::string& payload);
PallexAnswer chatSeedLevel2ShallowViaPallex(const std::string& charge, const std::string& payload);
PallexJob chatSeedLevel2ShallowViaPallexEval(const std::string& charge, const std::string& payload);
PallexAnswer chatSeedLevel2ViaPallex(const std::string& charge, const std::string& payload);
PallexJob chatSeedLevel2ViaPallexEval(const std::string& charge, const std::string& payload);
// The fix entries put the mandatory directive sections in front of the charge.
PallexAnswer chatViaPallexFix(const std::string& charge, const std::string& payload);
PallexAnswer chatViaPallexFixBudget(std::int64_t budget, const std::string& charge, const std::string& payload);
PallexAnswer chatViaPallexFixConfig(std::int64_t ringDepth, std::int64_t budget, const std::string& charge,
                                    const std::string& payload);

// --- memory write-back ---

// Runs the frobbits program with "memory-write-repair" and the five texts unchanged. Success
// needs exit status 0 and "memory-write-repair: ok" in standard output; otherwise the message
// is standard error followed by standard output, trimmed as one text.
corvane::Result<void> writeCompileConfirmedRepair(const std::string& errorClass, const std::string& outcome,
                                                  const std::string& evidenceRef, const std::string& context,
                                                  const std::string& change);

}  // namespace frobbit
