/*
 * Finds frobbit.config, resolves the sibling programs through the runtime it names, runs them as
 * child processes and takes their replies apart. A job goes from a chat or submit function to
 * runJob, which resolves Pallex, runs it and hands the text to parseSubmitJobReply; the result
 * holds the artifact and the gear lines, and artifactOf keeps only the former. The evaluation
 * folder and its manifest are set up beside the same config. Nothing is cached, so each resolution
 * reads the config again. A missing config or a failed job comes back as a Result error, while an
 * unreadable config, a folder that cannot be made or a program that cannot be started throws.
 */
#include "frobbit/pallex_client.hpp"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/process.hpp"
#include "corvane/core/unquote.hpp"
#include "corvane/core/words.hpp"
#include "ring/directive_snippets.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbit {

namespace fs = std::filesystem;
namespace paths = corvane::paths;
using corvane::fail;
using corvane::Result;

// The job vector is positional, so a blank charge is sent as "-" to keep its slot visibly filled.
// A charge with any text in it passes as it is, outer white space included.
std::string chargeSlot(std::string_view charge) {
  return corvane::trimView(charge).empty() ? std::string("-") : std::string(charge);
}

namespace {

constexpr std::string_view kConfigName = "frobbit.config";

// An entry that exists and is not a directory; any failure to look counts as absent.
bool isConfigCandidate(const std::string& path) {
  // fs::status follows links, so a link to a directory is no candidate, while a link to a file is.
  std::error_code ec;
  const auto st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

}  // namespace

// Builds the list of candidate paths first and then takes the first one that exists; configs are
// not merged. Finding none is an ordinary failure, but a missing program path or an unreadable
// file throws.
Result<LocatedConfig> locateFrobbitConfig() {
  const fs::path exe = corvane::files::executablePath();
  if (exe.empty()) throw std::runtime_error("cannot read the program's own path from /proc/self/exe");
  std::vector<std::string> candidates;
  // The candidate found from the program's own place stands first, so it wins over those found
  // from the working directory.
  candidates.push_back(
      paths::join(paths::join(paths::directoryPart(paths::directoryPart(exe.string())), ".."), kConfigName));
  // Levels 0 to 5 give six candidates: the working directory itself, then "..", "../.." and so on
  // up to five parents.
  std::string up;
  for (int level = 0; level <= 5; ++level) {
    candidates.push_back(paths::join(up, kConfigName));
    up = paths::join(up, "..");
  }
  for (const auto& candidate : candidates) {
    if (!isConfigCandidate(candidate)) continue;
    // The first existing candidate decides. If it cannot be read the search ends with an
    // exception, so that a config further up is not used silently in its place.
    auto raw = corvane::files::readFile(candidate);
    if (!raw) throw std::runtime_error(raw.error());
    // A config found from the working directory gives a relative configDir, and paths built from
    // it hold only while the working directory stays the same. The text is sanitised before
    // parsing, so keys and values come from cleaned UTF-8.
    return LocatedConfig{paths::directoryPart(candidate), parseConfig(corvane::utf8::sanitize(raw.value()))};
  }
  return fail(std::string(kConfigNotFound));
}

// Entries keep file order and duplicates; configValue settles which one counts. Lines that do not
// fit are skipped without an error.
ConfigEntries parseConfig(std::string_view textOfFile) {
  ConfigEntries entries;
  for (const auto& line : corvane::lineFeedLines(textOfFile)) {
    // Only a line that begins with "#" after trimming is a comment. A "#" after a value belongs to
    // it: "a=b # c" gives "b # c".
    if (corvane::isPrefixOf("#", corvane::trimView(line))) continue;
    // Splits at the first "=", so a value may hold more of them: "k=a=b" gives key "k" and value
    // "a=b".
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto key = corvane::trim(line.substr(0, eq));
    // "=x" is dropped for want of a key, while "k=" is kept with an empty value.
    if (key.empty()) continue;
    entries.emplace_back(std::move(key), corvane::trim(line.substr(eq + 1)));
  }
  return entries;
}

// The first of several equal keys wins. An entry with an empty value is returned as an empty
// string, which callers must tell apart from an absent one.
std::optional<std::string> configValue(const ConfigEntries& entries, std::string_view key) {
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  return std::nullopt;
}

Result<std::pair<std::string, std::string>> defaultCompilePaths() {
  auto located = locateFrobbitConfig();
  if (!located) return fail(located.error());
  const auto& dir = located->configDir;
  // The Veyrin config comes first and the repository second; both are plain strings, so swapping
  // them would still compile. Neither path is checked for existence.
  return std::pair{paths::normalise(paths::join(dir, "../machine.wemble/veyrin.config")),
                   paths::normalise(paths::join(dir, "../.."))};
}

// Written once, when ensureFrobbitsEnvironmentDirs finds no manifest, so a change here does not
// reach folders that already have one. The names of the workboard, the leaderboard, the
// evaluations log and the evidence folder must agree with those in the path functions below.
const std::string_view frobbitsManifestText =
    "FROBBITS_EVAL_ENV_V1\n"
    "role: asynchronous work environment for bounded frobbit tasks\n"
    "pallex-role: synchronous intensive intelligence orchestrator (not duplicated here)\n"
    "workboard: workboard.tsv\n"
    "leaderboard: leaderboard-seed-level-2-soft.log\n"
    "evaluations: evaluations.log\n"
    "returns: returns/\n"
    "evidence: evidence/\n"
    "agents: agents.tsv\n"
    "operator-assessments: operator-assessments.log\n"
    "academy: academy-attempts.tsv\n"
    "closed-loop-academy: academy-closed-loop-attempts.tsv\n"
    "progression: progression-attempts.tsv\n"
    "ring-studies: ring-studies.tsv\n"
    "ring-reports: reports/\n"
    "museum: museum-exhibits.tsv\n"
    "scrapheap: scrapheap-activities.tsv\n"
    "online-evidence: required for academy and scrapheap awards; offline is false\n"
    "compile-veyrin-config: ../../machine.wemble/veyrin.config\n"
    "compile-repo: ../..\n"
    "compile-attempts: 3\n"
    "compile-mode: closed-loop\n"
    "compile-qualification-gate: required\n"
    "compile-landing: auto\n"
    "implementation-ring-depth: 1\n"
    "implementation-iteration-max: 2\n";

// Only joins a name to the evaluation root. It creates nothing, and fails just when the root
// itself cannot be located.
Result<std::string> frobbitsRootEntry(std::string_view name) {
  auto root = frobbitsEvaluationRootPath();
  if (!root) return root;
  return paths::join(root.value(), name);
}

namespace {

Result<std::string> rootEntry(std::string_view name) { return frobbitsRootEntry(name); }

// Throws instead of returning an error, so the Result of the ensure functions is left to report a
// config that was not found.
void makeFolder(const std::string& dir) {
  if (auto made = corvane::files::ensureDirectory(dir); !made) throw std::runtime_error(made.error());
}

}  // namespace

// The root lies beside frobbit.config, so the config that is found also decides which evaluation
// folder is used.
Result<std::string> frobbitsEvaluationRootPath() {
  auto located = locateFrobbitConfig();
  if (!located) return fail(located.error());
  return paths::join(located->configDir, ".frobbits-evaluation");
}

// These give paths without touching the entries themselves; call an ensure function first when the
// folder must exist.
Result<std::string> frobbitsManifestPath() { return rootEntry("manifest.txt"); }
Result<std::string> frobbitsWorkboardPath() { return rootEntry("workboard.tsv"); }
Result<std::string> frobbitsEvaluationsLogPath() { return rootEntry("evaluations.log"); }
Result<std::string> frobbitsEvidenceDirPath() { return rootEntry("evidence"); }
Result<std::string> frobbitsEvaluationLedgerPath() { return rootEntry("leaderboard-seed-level-2-soft.log"); }

// Makes the folder only once the root is known; a failed lookup is passed back untouched.
Result<std::string> ensureFrobbitsEvaluationRoot() {
  auto root = frobbitsEvaluationRootPath();
  if (root) makeFolder(root.value());
  return root;
}

// The order matters: the root must exist before the evidence folder and the manifest can be placed
// in it. Repeated calls are harmless to an existing manifest, which is left alone.
Result<std::string> ensureFrobbitsEnvironmentDirs() {
  auto root = ensureFrobbitsEvaluationRoot();
  if (!root) return root;
  auto evidence = frobbitsEvidenceDirPath();
  if (!evidence) return evidence;
  makeFolder(evidence.value());
  auto manifest = frobbitsManifestPath();
  if (!manifest) return manifest;
  // Written only where no file stands; an edited or emptied manifest is the user's.
  if (!corvane::files::isFile(manifest.value())) {
    auto created = corvane::files::createFileAtomic(manifest.value(), frobbitsManifestText);
    if (!created) throw std::runtime_error(created.error());
  }
  return root;
}

// Prepares the folders and returns the ledger's path, but does not create the ledger file.
Result<std::string> ensureFrobbitsEvaluationLedger() {
  auto root = ensureFrobbitsEnvironmentDirs();
  if (!root) return root;
  return frobbitsEvaluationLedgerPath();
}

// --- child runs ---

namespace {

namespace process = corvane::process;

// A resolved path is started as a path: a bare name means a file in the working directory,
// never a look-up on PATH.
std::string asProgramPath(const std::string& program) {
  // "veyrin" becomes "./veyrin"; "bin/veyrin" and "/opt/veyrin" already hold a slash and stay as
  // they are.
  return program.find('/') == std::string::npos ? "./" + program : program;
}

// A program that cannot be started throws, and so does a failure to make the pipes to it,
// unless the caller asks to be told of that instead through `pipesMissing`.
process::Outcome runChild(process::Spec spec, bool* pipesMissing = nullptr) {
  // argv must hold at least the program, since front() on an empty vector is undefined. The spec
  // is taken by value, so this rewrite does not reach the caller's copy.
  spec.argv.front() = asProgramPath(spec.argv.front());
  auto outcome = process::run(spec);
  // The flag is only ever set to true here, so the caller must start it at false.
  if (!outcome && pipesMissing && process::isPipeFailure(spec, outcome.error())) {
    *pipesMissing = true;
    // This empty outcome says nothing about a run; the caller has to look at the flag before it
    // reads any field.
    return {};
  }
  if (!outcome) throw std::runtime_error(outcome.error());
  // Both streams are cleaned here once, so the parsers and error messages further on need not do
  // it again. Lines handed to onStderrLine during the run do not pass through this.
  outcome->out = corvane::utf8::sanitize(outcome->out);
  outcome->err = corvane::utf8::sanitize(outcome->err);
  return std::move(outcome).value();
}

// The program takes the front slot, which is the one runChild rewrites; each argument stays a
// separate item, so blanks in a charge or payload need no quoting.
std::vector<std::string> argvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

// The child shares this program's standard input, and its error lines are shown as they arrive
// while a copy is kept for the failure text.
SiblingReply runPallex(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  bool pipesMissing = false;
  const auto outcome = runChild({.argv = argvOf(program, args),
                                 .stdinMode = process::Stdin::Inherit,
                                 .onStderrLine =
                                     [&kept](const std::string& raw) {
                                       // The callback gets the raw line before runChild cleans
                                       // anything, so it is sanitised here. It is printed before
                                       // the move, which leaves it unusable.
                                       auto line = corvane::utf8::sanitize(raw);
                                       std::cerr << line << '\n' << std::flush;
                                       kept.push_back(std::move(line));
                                     }},
                                &pipesMissing);
  // No child ran, so there is no status; the run still reads as a failed Pallex run.
  if (pipesMissing) return {"pallex exited nonzero: could not open process pipes", kNoChildStatus};
  if (outcome.succeeded()) return {corvane::unquote(trim(outcome.out)), 0};
  // Error text comes before output text, each trimmed by itself and joined with nothing between:
  // "a\n" and "b\n" end as "ab".
  return {"pallex exited nonzero: " + trim(corvane::unlines(kept)) + trim(outcome.out), outcome.exitCode};
}

namespace {

// Shared by runQuarn, which writes it, and isFailedQuarnRunText, which looks for it, so the two
// cannot drift apart.
constexpr std::string_view kQuarnFailure = "quarn exited nonzero: ";

}  // namespace

// Unlike runPallex, this closes the child's standard input and takes its error text from the
// outcome without showing it. No pipe flag is passed, so a failure to make pipes throws.
SiblingReply runQuarn(const std::string& program, const std::vector<std::string>& args) {
  const auto outcome = runChild({.argv = argvOf(program, args), .stdinMode = process::Stdin::Closed});
  if (outcome.succeeded()) return {corvane::unquote(trim(outcome.out)), 0};
  return {std::string(kQuarnFailure) + trim(outcome.err) + trim(outcome.out), outcome.exitCode};
}

// Lets a caller that kept only the text recognise a failed run. The prefix must stand at the very
// start; leading white space defeats the match.
bool isFailedQuarnRunText(std::string_view text) { return text.starts_with(kQuarnFailure); }

// --- program resolution ---

namespace {

struct ResolutionRow {
  const char* program;           // the name handed to the resolver and used in messages
  bool pallexSide;               // Pallex and Quarn: "pallex-authority" and the consumer "pallex"
};

constexpr ResolutionRow kFrobbits{"frobbits", false};
constexpr ResolutionRow kVeyrin{"veyrin", false};
constexpr ResolutionRow kPallex{"pallex", true};
constexpr ResolutionRow kQuarn{"quarn", true};

// Asks the configured runtime for the path: it runs "resolve-program-path" with the authority, the
// consumer and the program name, and takes the first line of the output. Each missing entry,
// failed run or missing file gets its own message.
Result<std::string> resolveSibling(const ResolutionRow& row) {
  auto located = locateFrobbitConfig();
  if (!located) return fail(located.error());
  const auto& entries = located->entries;
  const auto runtime = configValue(entries, "runtime");
  std::optional<std::string> authority, consumer;
  if (row.pallexSide) {
    authority = configValue(entries, "pallex-authority");
    // The consumer is fixed on this side, so a "consumer=" entry in the config has no effect on
    // Pallex and Quarn.
    consumer = "pallex";
    if (!authority || !runtime) return fail("frobbit.config missing pallex-authority= or runtime= entries");
  } else {
    authority = configValue(entries, "authority");
    consumer = configValue(entries, "consumer");
    // All three are checked before the optionals are dereferenced below. An entry that is present
    // but empty passes this test.
    if (!authority || !runtime || !consumer)
      return fail("frobbit.config missing authority=, runtime=, or consumer= entries");
  }
  const auto& dir = located->configDir;
  const auto outcome = runChild({.argv = {absolve(dir, *runtime), "resolve-program-path", absolve(dir, *authority),
                                          *consumer, row.program},
                                 .stdinMode = process::Stdin::Closed});
  const std::string name = row.program;
  if (!outcome.succeeded())
    return fail("resolve-program-path failed for " + name + ": " + trim(outcome.err) + trim(outcome.out));
  // Only the first line counts: "/p/veyrin\nnote" gives "/p/veyrin". Without a line feed find
  // returns npos and substr takes the whole output.
  const auto path = trim(std::string_view(outcome.out).substr(0, outcome.out.find('\n')));
  std::error_code ec;
  const auto st = fs::status(path, ec);
  // Empty output of a successful run also ends here, with nothing after the colon. Only existence
  // is tested, so a file that cannot be started passes and makes runChild throw later.
  if (path.empty() || ec || !fs::exists(st) || fs::is_directory(st))
    return fail("resolved " + name + " program missing: " + path);
  return path;
}

}  // namespace

// Each call reads the config and starts the runtime again, so a caller that needs the path several
// times should keep it. Besides returning an error, these can throw when the runtime cannot be
// started.
Result<std::string> resolveFrobbitsProgram() { return resolveSibling(kFrobbits); }
Result<std::string> resolveVeyrinProgram() { return resolveSibling(kVeyrin); }
Result<std::string> resolvePallexProgram() { return resolveSibling(kPallex); }
Result<std::string> resolveQuarnProgram() { return resolveSibling(kQuarn); }

// Success and failure both come back as text and the exit status is dropped, so the caller must
// judge by content, for instance by the "assist-submit: ok" marker that isLandOk looks for.
std::string submitJsonViaVeyrin(const std::string& veyrinConfig, const std::string& first, const std::string& second) {
  const auto veyrin = resolveVeyrinProgram();
  if (!veyrin) return "veyrin-submit failed: " + veyrin.error();
  // Veyrin is run through runPallex, so a failed run of it also reads "pallex exited nonzero: ".
  return runPallex(veyrin.value(), {"--config", veyrinConfig, "assist-submit", first, second}).text;
}

// --- sibling replies ---

namespace {

constexpr std::string_view kArtifactPrefix = "artifact: ";
// A line that begins with one of these ends the artifact block, so a new reply field has to be
// added here or it will be taken for artifact text. "swarm-" and "gearbox-" cover whole families
// of fields.
constexpr std::string_view kFieldPrefixes[] = {
    "verdict: ",         "job-id: ",         "attempts: ",        "logs: ",
    "swarm-",            "gearbox-",         "quarn-route:",      "deep-submit-job:",
    "verdict-success:",  "verdict-exhausted:", "verdict-escape:", "gear: ",
};
// The lines parsePallexGearbox keeps. A prefix left out here is lost to the telemetry functions
// too, as they read the gearbox and not the reply.
constexpr std::string_view kGearPrefixes[] = {
    "gearbox-count:",     "provider-calls:",   "gear:",          "swarm-depth:",
    "swarm-leaves:",      "verdict-success:",  "verdict-exhausted:", "verdict-escape:",
    "quarn-route:",       "stage-trace-begin", "stage-trace-end", "stage-trace:",
};
// Each of these is also a gear prefix, and has to be, because liveRuntimeTelemetry filters lines
// that kGearPrefixes has already let through.
constexpr std::string_view kTelemetryPrefixes[] = {
    "provider-calls:",  "swarm-depth:",       "swarm-leaves:",    "quarn-route:",
    "verdict-success:", "verdict-exhausted:", "verdict-escape:",
};
constexpr std::string_view kProviderCalls = "provider-calls:";

// N is deduced from the table, so rows can be added without a count to keep in step.
template <std::size_t N>
bool beginsWithAny(std::string_view text, const std::string_view (&prefixes)[N]) {
  for (auto p : prefixes)
    if (pallexIsPrefixOf(p, text)) return true;
  return false;
}

// Copies the lines into strings of their own, so the result does not depend on how long the
// reply's buffer lives.
std::vector<std::string> replyLines(std::string_view reply) {
  const auto views = corvane::lineFeedLines(reply);
  return {views.begin(), views.end()};
}

// None means either another kind of line or a number that cannot be read; callers skip both alike.
// "provider-calls: 3" gives 3.
std::optional<std::int64_t> providerCallValue(std::string_view gearLine) {
  const auto line = corvane::trimView(gearLine);
  if (!pallexIsPrefixOf(kProviderCalls, line)) return std::nullopt;
  // Read the way an integer literal is read: decimal, 0x/0o, a minus sign, parentheses; a value
  // beyond 64 bits is unreadable rather than wrapped.
  return corvane::intlex::readInteger(corvane::trimView(line.substr(kProviderCalls.size())),
                                      corvane::intlex::IntMode::Exact);
}

}  // namespace

// The line is trimmed first, so an indented field line still ends an artifact block.
bool replyFieldLine(std::string_view line) { return beginsWithAny(corvane::trimView(line), kFieldPrefixes); }
// Not trimmed, unlike the field test: an indented "artifact: " does not open a block.
bool artifactLine(std::string_view line) { return pallexIsPrefixOf(kArtifactPrefix, line); }

// Takes the rest of the first artifact line and the lines after it up to the next field line. For
// "artifact: a", "b", "logs: x", "c" the block is "a", "b"; what follows the field line is
// ignored.
std::vector<std::string> extractArtifactBlock(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && !artifactLine(lines[i])) ++i;
  if (i == lines.size()) return {};
  std::vector<std::string> block{lines[i].substr(kArtifactPrefix.size())};
  // "artifact: " is not among the field prefixes, so a second such line inside the block is kept
  // whole as text.
  for (++i; i < lines.size() && !replyFieldLine(lines[i]); ++i) block.push_back(lines[i]);
  return block;
}

// Scans the entire reply, not just the part outside the artifact, and keeps the matching lines
// trimmed, in order and with duplicates.
std::vector<std::string> parsePallexGearbox(std::string_view reply) {
  std::vector<std::string> gear;
  for (const auto line : corvane::lineFeedLines(reply)) {
    const auto trimmed = corvane::trimView(line);
    if (beginsWithAny(trimmed, kGearPrefixes)) gear.emplace_back(trimmed);
  }
  return gear;
}

std::optional<PallexSubmitResult> parseSubmitJobReply(std::string_view reply) {
  const auto lines = replyLines(reply);
  bool hasArtifact = false;
  for (const auto& l : lines) hasArtifact = hasArtifact || artifactLine(l);
  // Only the absence of an artifact line gives none. "artifact: " with nothing after it is a valid
  // reply with an empty first line.
  if (!hasArtifact) return std::nullopt;
  return PallexSubmitResult{corvane::unquote(corvane::unlines(extractArtifactBlock(lines))), parsePallexGearbox(reply)};
}

std::optional<std::string> parseSubmitJobArtifact(std::string_view reply) {
  auto parsed = parseSubmitJobReply(reply);
  if (!parsed) return std::nullopt;
  return std::move(parsed->submitArtifact);
}

bool liveRuntimeTelemetryLine(std::string_view line) {
  return beginsWithAny(corvane::trimView(line), kTelemetryPrefixes);
}

// Drops the gear lines that are not telemetry, such as "gear:", "gearbox-count:" and the stage
// trace.
std::vector<std::string> liveRuntimeTelemetry(const PallexSubmitResult& result) {
  std::vector<std::string> out;
  for (const auto& g : result.submitGearbox)
    if (liveRuntimeTelemetryLine(g)) out.push_back(g);
  return out;
}

std::string liveRuntimeTelemetryText(const PallexSubmitResult& result) {
  return corvane::unlines(liveRuntimeTelemetry(result));
}

// Returns the first value that can be read; an unreadable count is passed over and the search goes
// on.
std::optional<std::int64_t> pallexProviderCalls(const PallexSubmitResult& result) {
  for (const auto& g : result.submitGearbox)
    if (auto v = providerCallValue(g)) return v;
  return std::nullopt;
}

// Collects every readable value without adding them up: "provider-calls: 2", "gear: x",
// "provider-calls: 3" give 2 and 3, where the overload above would stop at 2.
std::vector<std::int64_t> pallexProviderCalls(const std::vector<std::string>& gearLines) {
  std::vector<std::int64_t> values;
  for (const auto& g : gearLines)
    if (auto v = providerCallValue(g)) values.push_back(*v);
  return values;
}

std::optional<std::string> parseJobId(std::string_view reply) {
  // Exactly two words are accepted: "submitted 17" gives "17", while "submitted" alone or with a
  // further word gives none. The size test comes first, so the indexing stays in range.
  auto words = corvane::splitWords(reply);
  if (words.size() != 2 || words[0] != "submitted") return std::nullopt;
  return std::move(words[1]);
}

// --- Pallex job entry points ---

namespace {

constexpr std::string_view kRoute = "mirelant-chat/1";

// The budget sent is at least 1: 0 and -5 both become "1", and 3 stays "3".
std::string budgetText(std::int64_t budget) { return std::to_string(budget < 1 ? 1 : budget); }

// Runs one resolved job vector. The exit status decides first: a failed run is a failure even
// when its text happens to hold an "artifact: " line.
PallexJob runJob(const std::string& failurePrefix, const std::vector<std::string>& vector) {
  const auto pallex = resolvePallexProgram();
  // This error is passed on without failurePrefix, since the job itself was never started.
  if (!pallex) return fail(pallex.error());
  const auto reply = runPallex(pallex.value(), vector);
  if (!reply.succeeded()) return fail(failurePrefix + reply.text);
  auto parsed = parseSubmitJobReply(reply.text);
  // A run that exits well but gives no artifact line is a failure too, with its whole reply as the
  // message.
  if (!parsed) return fail(failurePrefix + reply.text);
  return std::move(*parsed);
}

// Takes the job by value so the artifact can be moved out; the gear lines are dropped with the
// rest.
PallexAnswer artifactOf(PallexJob job) {
  if (!job) return fail(job.error());
  return std::move(job.value().submitArtifact);
}

// Used by the fix entry points only. It runs before chargeSlot, which therefore sees the charge as
// the ring directives leave it.
std::string fixCharge(const std::string& charge) { return ring::applyMandatoryDirectives(charge); }

}  // namespace

PallexJob submitQuarnJobViaPallexEvalBudget(std::int64_t budget, const std::string& verb, const std::string& profile,
                                            const std::string& contract, const std::string& charge,
                                            const std::string& payload) {
  // The order of the items is what Pallex expects. With budget 0 and a blank charge the vector is
  // verb, route, profile, contract, "1", "-", payload.
  return runJob("pallex " + verb + " failed: ",
                {verb, std::string(kRoute), profile, contract, budgetText(budget), chargeSlot(charge), payload});
}

PallexJob submitQuarnJobViaPallexEvalConfig(std::int64_t ringDepth, std::int64_t budget, const std::string& profile,
                                            const std::string& contract, const std::string& charge,
                                            const std::string& payload) {
  // The ring depth follows the verb and is sent as given; only the budget is raised to at least 1.
  // The verb is fixed, as this is the one form that carries a depth.
  return runJob("pallex deep-submit-job-config failed: ",
                {"deep-submit-job-config", std::to_string(ringDepth), std::string(kRoute), profile, contract,
                 budgetText(budget), chargeSlot(charge), payload});
}

PallexAnswer submitQuarnJobViaPallexBudget(std::int64_t budget, const std::string& verb, const std::string& profile,
                                           const std::string& contract, const std::string& charge,
                                           const std::string& payload) {
  return artifactOf(submitQuarnJobViaPallexEvalBudget(budget, verb, profile, contract, charge, payload));
}

PallexJob submitQuarnJobViaPallexEval(const std::string& verb, const std::string& profile, const std::string& contract,
                                      const std::string& charge, const std::string& payload) {
  // 2 is the budget for callers that do not choose one; chatViaPallexFix passes the same number
  // itself.
  return submitQuarnJobViaPallexEvalBudget(2, verb, profile, contract, charge, payload);
}

PallexAnswer submitQuarnJobViaPallex(const std::string& verb, const std::string& profile, const std::string& contract,
                                     const std::string& charge, const std::string& payload) {
  return artifactOf(submitQuarnJobViaPallexEval(verb, profile, contract, charge, payload));
}

// This and the chat functions below differ only in verb, profile and contract. Those ending in
// Eval keep the gear lines for telemetry; the others return the artifact alone.
PallexAnswer chatViaPallex(const std::string& charge, const std::string& payload) {
  return submitQuarnJobViaPallex("submit-job", "raw/1", "any/1", charge, payload);
}
PallexAnswer chatSeedViaPallex(const std::string& charge, const std::string& payload) {
  return artifactOf(chatSeedViaPallexEval(charge, payload));
}
PallexJob chatSeedViaPallexEval(const std::string& charge, const std::string& payload) {
  return submitQuarnJobViaPallexEval("submit-job", "seed-level-1/1", "seed-answer/1", charge, payload);
}
PallexAnswer chatSeedLevel2ShallowViaPallex(const std::string& charge, const std::string& payload) {
  return artifactOf(chatSeedLevel2ShallowViaPallexEval(charge, payload));
}
// Same profile and contract as chatSeedLevel2ViaPallexEval; the difference is the verb
// "submit-job" in place of "deep-submit-job".
PallexJob chatSeedLevel2ShallowViaPallexEval(const std::string& charge, const std::string& payload) {
  return submitQuarnJobViaPallexEval("submit-job", "seed-level-2/1", "seed-report/1", charge, payload);
}
PallexAnswer chatSeedLevel2ViaPallex(const std::string& charge, const std::string& payload) {
  return artifactOf(chatSeedLevel2ViaPallexEval(charge, payload));
}
PallexJob chatSeedLevel2ViaPallexEval(const std::string& charge, const std::string& payload) {
  return submitQuarnJobViaPallexEval("deep-submit-job", "seed-level-2/1", "seed-report/1", charge, payload);
}
PallexAnswer chatViaPallexFix(const std::string& charge, const std::string& payload) {
  return chatViaPallexFixBudget(2, charge, payload);
}
// The directives are applied here and in chatViaPallexFixConfig, so chatViaPallexFix passes its
// charge on unchanged and they are applied once.
PallexAnswer chatViaPallexFixBudget(std::int64_t budget, const std::string& charge, const std::string& payload) {
  return submitQuarnJobViaPallexBudget(budget, "deep-submit-job", "raw/1", "governed-fix/1", fixCharge(charge), payload);
}
// Like chatViaPallexFixBudget, but through "deep-submit-job-config", which lets the caller set the
// ring depth as well.
PallexAnswer chatViaPallexFixConfig(std::int64_t ringDepth, std::int64_t budget, const std::string& charge,
                                    const std::string& payload) {
  return artifactOf(
      submitQuarnJobViaPallexEvalConfig(ringDepth, budget, "raw/1", "governed-fix/1", fixCharge(charge), payload));
}

// --- memory write-back ---

Result<void> writeCompileConfirmedRepair(const std::string& errorClass, const std::string& outcome,
                                         const std::string& evidenceRef, const std::string& context,
                                         const std::string& change) {
  const auto frobbits = resolveFrobbitsProgram();
  if (!frobbits) return fail(frobbits.error());
  // The five values are passed by position, each as one argument, in the order of the parameters;
  // all are strings, so a swap would go unnoticed by the compiler.
  const auto run = runChild({.argv = {frobbits.value(), "memory-write-repair", errorClass, outcome, evidenceRef,
                                      context, change},
                             .stdinMode = process::Stdin::Closed});
  // Both signs are required: a zero exit without the marker is not taken as a confirmed write, nor
  // is the marker from a run that failed.
  if (run.succeeded() && corvane::contains("memory-write-repair: ok", run.out)) return corvane::success();
  // Error text comes first, and the two are trimmed as one, so a line feed between them survives.
  // A child that printed nothing gives an empty message.
  return fail(trim(run.err + run.out));
}

}  // namespace frobbit
