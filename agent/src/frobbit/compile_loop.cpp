/*
 * Repairs a failing Haskell build by repeating one cycle: build through Veyrin, find the failing
 * source, take a change from a scratch file or from Pallex, land it, build again. runAttempts
 * drives the cycle and attempt plays one round, handing the transcript and the pending repair on
 * in a Step. Decisions that end the run become transcript text, while a failure to run Veyrin,
 * list the scratch folder or write a temporary file is thrown. program_ must be set before the
 * first build and header_ before the first request to Pallex.
 */
#include "frobbit/compile_loop.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/process.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "corvane/core/words.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbit {

namespace fs = std::filesystem;

namespace {

// Both pipes as lenient UTF-8; a carriage return that stands before a line feed is dropped.
std::string veyrinText(std::string_view bytes) {
  const std::string text = corvane::utf8::sanitize(bytes);
  std::string out;
  out.reserve(text.size());
  // Only the carriage return directly before the line feed goes: "a\r\r\n" becomes "a\r\n", and a
  // lone one stays. Later code compares whole lines, which a trailing carriage return would spoil.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// A scratch file that cannot be read is left to the landing to report.
bool scratchSilencesCompiler(const std::string& path) {
  auto text = corvane::files::readFile(path);
  // An unreadable file gives false, so the caller goes on to submit it.
  return text && proposalSilencesCompiler(text.value());
}

}  // namespace

// Turns an optional note into zero or one extra argument, so that an absent note adds no empty
// string to the command line.
std::vector<std::string> landingNote(const std::optional<std::string>& note) {
  if (!note) return {};
  return {*note};
}

// --- transcript entries and the report ---

std::string shorten(std::string_view text) { return corvane::truncateWithMarker(text, kShortenLimit); }

// Builds one transcript block and remembers where the proposal lies in it. The offsets are byte
// positions in the finished text, so nothing may be inserted ahead of the proposal afterwards.
// They are taken around the shortened proposal, which is what the text really holds.
TranscriptEntry attemptBlock(std::int64_t attempt, std::string_view buildEvidence, std::string_view sourceEvidence,
                             std::string_view proposal, std::string_view effect) {
  TranscriptEntry entry;
  std::string& out = entry.text;
  out += "attempt: " + std::to_string(attempt) + "\n";
  out += "build-evidence:\n" + shorten(buildEvidence) + "\n";
  out += "source-evidence:\n" + shorten(sourceEvidence) + "\n";
  out += "pallex-proposal:\n";
  entry.proposalBegin = out.size();
  out += shorten(proposal);
  entry.proposalEnd = out.size();
  out += "\nveyrin-effect:\n" + shorten(effect) + "\n";
  return entry;
}

// Looks for the landing sign before and after the proposal but not inside it, because a proposal
// is free text from the model and could quote a successful answer. With equal offsets, as an empty
// proposal leaves them, there is nothing to cut out and the whole text is tested.
bool entryShowsLanding(const TranscriptEntry& entry) {
  const std::string_view text = entry.text;
  if (entry.proposalEnd <= entry.proposalBegin) return isLandOk(text);
  return isLandOk(text.substr(0, entry.proposalBegin)) || isLandOk(text.substr(entry.proposalEnd));
}

// Counts transcript entries that show a landing, not attempts: a drift round adds one entry for
// each scratch target, so a single attempt can raise the count by two or more. The count is worked
// out from the text alone and is independent of the success flag.
FrobbitReport report(bool succeeded, const Transcript& entries) {
  FrobbitReport r;
  r.grSucceeded = succeeded;
  for (const auto& entry : entries) {
    if (entryShowsLanding(entry)) ++r.grRepairCount;
    r.grTranscript += entry.text;
    r.grTranscript += '\n';
  }
  return r;
}

std::string renderReport(const FrobbitReport& r) {
  return "Frobbit compile report\nSucceeded: " + std::string(r.grSucceeded ? "yes" : "no") +
         "\nAccepted repairs: " + std::to_string(r.grRepairCount) + "\nTranscript:\n" + r.grTranscript;
}

// --- the Veyrin runner ---

std::vector<std::string> veyrinInvocationArgs(const FrobbitConfig& config) {
  // Builds the options that precede the verb. Authority and target are passed whenever they are
  // set, even to an empty string, while an empty repository or agent name is left out together
  // with its flag.
  std::vector<std::string> args{"--config", config.gcVeyrinConfig};
  if (config.gcVeyrinAuthority) args.insert(args.end(), {"--authority", *config.gcVeyrinAuthority});
  if (config.gcVeyrinTarget) args.insert(args.end(), {"--target", *config.gcVeyrinTarget});
  if (!config.gcRepository.empty()) args.insert(args.end(), {"--repo", config.gcRepository});
  if (config.gcBrannockAgent && !config.gcBrannockAgent->empty())
    args.insert(args.end(), {"--agent", *config.gcBrannockAgent});
  return args;
}

// Runs one Veyrin command to its end. A non-zero exit is an ordinary result that the caller judges
// by the flag; only a failure to run the program at all throws. Standard output comes ahead of
// standard error in the returned text, which matters where the first line of an answer is read.
std::pair<bool, std::string> runVeyrin(const std::string& program, const FrobbitConfig& config,
                                       const std::vector<std::string>& verb) {
  corvane::process::Spec spec;
  spec.argv.push_back(program);
  for (auto& a : veyrinInvocationArgs(config)) spec.argv.push_back(std::move(a));
  spec.argv.insert(spec.argv.end(), verb.begin(), verb.end());
  // With its input closed, the child cannot sit waiting for an answer that nobody will type.
  spec.stdinMode = corvane::process::Stdin::Closed;
  auto outcome = corvane::process::run(spec);
  if (!outcome) throw std::runtime_error(outcome.error());
  return {outcome->succeeded(), veyrinText(outcome->out) + veyrinText(outcome->err)};
}

// Only LandDiffApply uses the apply verb, which gets no note. Any other mode that lands a diff,
// LandAuto included, submits it with a note such as "frobbit compile repair attempt 2".
std::vector<std::string> diffLandingArgs(const FrobbitConfig& config, const std::string& diffFile, std::int64_t attempt) {
  if (config.gcLandingMode == LandingMode::LandDiffApply) return {"hs-json-diff-apply", diffFile};
  return {"hs-json-diff-submit", diffFile, "frobbit compile repair attempt " + std::to_string(attempt)};
}

// --- reading the build output and the scratch folder ---

std::string errorClassFrom(std::string_view buildOutput) {
  // The whole first matching line is the class, location included, cut to 240 so that one long
  // message cannot swell the stored record.
  for (std::string_view line : corvane::lineFeedLines(buildOutput))
    if (corvane::contains("error:", line)) return corvane::utf8::take(line, 240);
  return "unknown-compile-error";
}

// Cuts behind the first ".hs", which drops the position a compiler appends: "src/A.hs:12:5:" gives
// "src/A.hs". The 3 is the length of ".hs".
std::optional<std::string> throughHs(std::string_view text) {
  const auto at = text.find(".hs");
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(0, at + 3));
}

std::string normalisePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string collapseSeparators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  return out;
}

// Backslashes are turned first, so that doubled ones collapse as well: "src\\\\A.hs" with two
// backslashes becomes "src//A.hs" and then "src/A.hs".
std::string normaliseSourcePath(std::string_view path) { return collapseSeparators(normalisePath(path)); }

// The tail is cut before the opening brackets and quotes are stripped, so closing ones after the
// name need no handling: ("src/A.hs") becomes ("src/A.hs and then src/A.hs.
std::optional<std::string> sourceToken(std::string_view word) {
  const auto through = throughHs(word);
  if (!through) return std::nullopt;
  const auto start = through->find_first_not_of("([{\"'");
  return normaliseSourcePath(start == std::string::npos ? std::string_view{} : std::string_view(*through).substr(start));
}

// Takes the first path on the first line that holds both ".hs" and "error:". Warnings that name a
// source file are passed over, so "src/A.hs:3:1: warning:" followed by "src/B.hs:7:2: error:"
// yields "src/B.hs".
std::optional<std::string> sourcePathFrom(std::string_view buildOutput) {
  for (std::string_view line : corvane::lineFeedLines(buildOutput)) {
    if (!corvane::contains(".hs", line) || !corvane::contains("error:", line)) continue;
    for (const auto& word : corvane::splitWords(line))
      if (auto path = sourceToken(word)) return path;
  }
  return std::nullopt;
}

// Returns the first line of the effect in a transcript block. Text without the marker, or with
// nothing after it, comes back whole, so a bare answer can be passed in too.
std::string effectLine(std::string_view text) {
  const auto lines = corvane::lineFeedLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "veyrin-effect:") return i + 1 < lines.size() ? std::string(lines[i + 1]) : std::string(text);
  return std::string(text);
}

corvane::Result<std::vector<ScratchEntry>> listDirectorySorted(const std::string& directory) {
  std::vector<ScratchEntry> entries;
  std::error_code ec;
  // The error-code forms keep a listing failure from throwing. If opening fails the loop body
  // never runs, and a failure midway stops it; both are reported after the loop, so a partial list
  // is not returned as a full one.
  fs::directory_iterator it(directory, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // The entry's own type: a link to a directory is not walked, so a cycle of links ends and
    // nothing outside the folder comes in through one.
    const bool isDirectory = fs::is_directory(it->symlink_status(typeError)) && !typeError;
    entries.push_back({it->path().filename().string(), isDirectory});
  }
  if (ec) return corvane::fail("cannot list " + directory + ": " + ec.message());
  // Directory iteration has no defined order; sorting by name makes the order of landings and of
  // transcript entries repeatable.
  std::sort(entries.begin(), entries.end(), [](const ScratchEntry& a, const ScratchEntry& b) { return a.name < b.name; });
  return entries;
}

namespace {

// Walks depth first with two paths in step: directory is where to look, and prefix is the same
// place relative to the scratch folder, which becomes the target. With prefix "src", the entry
// "A.hs" is recorded as "src/A.hs". A failure in any subfolder ends the whole walk, though targets
// already found stay in the output vector.
corvane::Result<void> walkScratch(const std::string& directory, const std::string& prefix, const DirectoryLister& lister,
                                  std::vector<std::string>& targets) {
  auto entries = lister(directory);
  if (!entries) return corvane::fail(entries.error());
  for (const auto& entry : *entries) {
    // A lister supplied by the caller may return these two names; following them would make the
    // recursion endless.
    if (entry.name == "." || entry.name == "..") continue;
    const std::string relative = prefix.empty() ? entry.name : corvane::paths::join(prefix, entry.name);
    if (entry.isDirectory) {
      if (auto walked = walkScratch(corvane::paths::join(directory, entry.name), relative, lister, targets); !walked)
        return walked;
    } else if (entry.name.ends_with(".hs")) {
      targets.push_back(normalisePath(relative));
    }
  }
  return corvane::success();
}

}  // namespace

corvane::Result<std::vector<std::string>> listScratchTargets(const std::string& repository, const DirectoryLister& lister) {
  const std::string folder = corvane::paths::join(repository, kScratchFolder);
  std::error_code ec;
  // A missing or uninspectable folder means no proposals rather than an error, which lets the
  // drift step answer with its hints.
  if (!fs::is_directory(folder, ec) || ec) return std::vector<std::string>{};
  std::vector<std::string> targets;
  if (auto walked = walkScratch(folder, "", lister, targets); !walked) return corvane::fail(walked.error());
  return targets;
}

// --- the fix prompt ---

std::string taskContextBlock(std::string_view context) {
  if (context.empty()) return {};
  return "Bounty planning context (advisory; still return only a JSON diff):\n" + std::string(context) + "\n\n";
}

// Only the last entry goes into the prompt, shortened again, so the prompt does not grow with the
// number of attempts. The first attempt of a fresh run has no entries and gets no block.
std::string previousAttemptBlock(const Transcript& transcript) {
  if (transcript.empty()) return {};
  return "Prior rejected attempt (correct its proposal):\n" + shorten(transcript.back().text) + "\n\n";
}

// The build output goes in uncut, unlike the transcript copy of it, and the source text travels
// beside its path as a separate pair. The transcript must be read here before the current attempt
// is added to it.
std::string buildPrompt(const FrobbitConfig& config, const Transcript& transcript, const std::string& sourcePath,
                        const std::string& buildOutput, const std::string& readOutput) {
  const std::string head = "Requested repository: " + config.gcRepository + "\nLanding mode: " +
                           corvane::textform::show(config.gcLandingMode) + "\n" +
                           taskContextBlock(config.gcTaskContext) + previousAttemptBlock(transcript) +
                           "Return only a governed JSON unified diff for the relevant supplied or retrieved Haskell "
                           "source/project descriptor.\n" +
                           buildOutput;
  return buildFixPrompt(head, {{sourcePath, readOutput}});
}

// --- temporary proposal files ---

corvane::files::TempFile createProposalFile(std::string_view prefix, std::string_view content) {
  auto file = corvane::files::TempFile::create({}, prefix);
  if (!file) throw std::runtime_error(file.error());
  corvane::files::TempFile guard = std::move(*file);
  // On a failed write the guard goes with the error and takes the file with it.
  if (auto written = guard.write(content); !written) throw std::runtime_error(written.error());
  return guard;
}

// A failed removal is printed and not thrown, because this runs from the destructor, where an
// exception would end the program. The path is copied beforehand so the message can still name the
// file.
void releaseProposalFile(corvane::files::TempFile& file) {
  const std::string path = file.path().string();
  if (!file.remove()) std::fprintf(stderr, "frobbit: temporary proposal file left behind: %s\n", path.c_str());
}

// --- the loop ---

// How one attempt ended: the run goes on with the next attempt, or it ends.
struct FrobbitLoop::Step {
  bool next = false;
  bool succeeded = false;
  Transcript transcript;
  std::optional<PendingRepair> pending;

  static Step end(bool succeeded, Transcript t) { return Step{false, succeeded, std::move(t), std::nullopt}; }
  static Step proceed(Transcript t, std::optional<PendingRepair> p) { return Step{true, false, std::move(t), std::move(p)}; }
};

FrobbitLoop::FrobbitLoop(const FrobbitConfig& config) : config_(config) {}

// Also cleans up when an exception unwinds the loop object after some files were created.
FrobbitLoop::~FrobbitLoop() {
  // Newest first: a later landing's file goes before the files of the landings it followed.
  while (!proposalFiles_.empty()) {
    releaseProposalFile(proposalFiles_.back());
    proposalFiles_.pop_back();
  }
}

FrobbitReport FrobbitLoop::run() {
  auto program = resolveVeyrinProgram();
  // An unavailable Veyrin gives a failed report with two plain entries, not an exception, and no
  // attempt is counted or charged.
  if (!program) return report(false, {"frobbit: Veyrin unavailable", program.error()});
  program_ = *program;
  header_ = frobbitSystemHeaderFor(config_.gcHeaderVariant);
  return runAttempts(1, {}, std::nullopt);
}

// Passes the state into each attempt and takes it back from the Step, since the moved-from locals
// hold nothing usable in between. The loop has no bound of its own: it ends because attempt
// refuses to go on once n is past the limit. With a limit of 2, attempt 3 can only confirm a
// repair landed in attempt 2.
FrobbitReport FrobbitLoop::runAttempts(std::int64_t n, Transcript transcript, std::optional<PendingRepair> pending) {
  while (true) {
    Step step = attempt(n, std::move(transcript), std::move(pending));
    if (!step.next) return report(step.succeeded, step.transcript);
    transcript = std::move(step.transcript);
    pending = std::move(step.pending);
    ++n;
  }
}

FrobbitLoop::Step FrobbitLoop::attempt(std::int64_t n, Transcript t, std::optional<PendingRepair> pending) {
  // One round past the limit is allowed when a landed repair is still waiting for its confirming
  // build. Without a pending repair there is nothing to confirm, and the run ends before another
  // build.
  if (n > config_.gcMaxAttempts && !pending) {
    t.emplace_back("terminal: attempt limit reached");
    return Step::end(false, std::move(t));
  }
  // The hook is asked before the build, for the confirming round too, so a refusal ends the run as
  // failed even when a repair has already landed.
  if (config_.gcBeforeAttempt) {
    if (auto allowed = config_.gcBeforeAttempt(n); !allowed) {
      t.emplace_back("terminal: compile attempt spend blocked");
      t.emplace_back(allowed.error());
      return Step::end(false, std::move(t));
    }
  }
  const auto [exitedZero, buildOutput] = runVeyrin(program_, config_, {"vaziroz", "--install-only"});
  // A build that only passed because an error was deferred to run time is not clean.
  const bool clean = exitedZero && !buildShowsDeferredErrors(buildOutput);
  if (clean) {
    std::string memory = "memory-writeback: none";
    // A repair is remembered only here, after a clean build has proved it. If the write fails, the
    // run still succeeds and the failure shows only in the transcript line.
    if (pending) {
      auto written = writeCompileConfirmedRepair(pending->pendingErrorClass, "compile-confirmed",
                                                 pending->pendingEvidenceRef, pending->pendingContext,
                                                 pending->pendingChange);
      memory = written ? "memory-writeback: compile-confirmed" : "memory-writeback: failed: " + written.error();
    }
    t.push_back(attemptBlock(n, buildOutput, "", "", "build: clean\n" + memory));
    return Step::end(true, std::move(t));
  }
  // This was the extra confirming round, so no further fix is requested.
  if (n > config_.gcMaxAttempts) {
    t.push_back(attemptBlock(n, buildOutput, "", "", "terminal: landed repair did not compile"));
    return Step::end(false, std::move(t));
  }
  // Within the limit a failed build drops the repair it was to confirm, silently.
  return failedBuild(n, std::move(t), buildOutput);
}

FrobbitLoop::Step FrobbitLoop::failedBuild(std::int64_t n, Transcript t, const std::string& buildOutput) {
  // Drift is tested before a source path is looked for, because it is settled from the scratch
  // folder and needs no compiler location.
  if (isDriftSignal(buildOutput)) return reconcileDrift(n, std::move(t), buildOutput);
  const auto sourcePath = sourcePathFrom(buildOutput);
  if (!sourcePath) {
    t.push_back(attemptBlock(n, buildOutput, "", "", "effect: no .hs compiler location; returned"));
    return Step::end(false, std::move(t));
  }
  return dispatchLanding(n, std::move(t), buildOutput, *sourcePath);
}

// Submits every scratch file found, apart from those that silence the compiler, and carries on
// past a refusal. One accepted file is enough for another build; with none the run ends. No
// pending repair is handed on, so these landings write nothing to memory.
FrobbitLoop::Step FrobbitLoop::reconcileDrift(std::int64_t n, Transcript t, const std::string& buildOutput) {
  auto targets = listScratchTargets(config_.gcRepository);
  if (!targets) throw std::runtime_error(targets.error());
  if (targets->empty()) {
    t.push_back(attemptBlock(n, buildOutput, "", "", "effect: codebase drift without .frobbit-scratch proposal"));
    t.emplace_back("hint: place corrected file at .frobbit-scratch/<repo-relative.hs> then rerun");
    t.emplace_back("hint: or use veyrin hs-reconcile-submit <path.hs> <proposed-file>");
    return Step::end(false, std::move(t));
  }
  const std::string note = "frobbit drift reconcile attempt " + std::to_string(n);
  Transcript entries;
  for (const auto& target : *targets) {
    const std::string scratch = proposedScratchPath(config_.gcRepository, target);
    if (scratchSilencesCompiler(scratch)) {
      entries.push_back(attemptBlock(n, "", "", "scratch: " + target, kCompilerSilencingRejected));
      continue;
    }
    const auto [exitedZero, output] =
        runVeyrin(program_, config_, {"hs-reconcile-submit", target, scratch, note});
    (void)exitedZero;  // the answer's first line decides, whatever the exit status
    entries.push_back(attemptBlock(n, "", "", "scratch: " + target, output));
  }
  // The summary block goes in ahead of the per-file entries, although it is made after them. The
  // last file's entry therefore ends the transcript, and it is the one the next prompt quotes.
  t.push_back(attemptBlock(n, buildOutput, "", "", "effect: reconciling drift via scratch proposals"));
  bool reconciled = false;
  for (auto& entry : entries) {
    // Only the first line of the answer is judged, taken out of the finished block by effectLine.
    reconciled = reconciled || isLandOk(effectLine(entry.text));
    t.push_back(std::move(entry));
  }
  if (reconciled) return Step::proceed(std::move(t), std::nullopt);
  return Step::end(false, std::move(t));
}

// Chooses where the change comes from. LandProposedFile accepts a scratch file and nothing else,
// LandAuto prefers one and otherwise asks Pallex, and the two diff modes ask Pallex first and keep
// the scratch file in reserve for an ambiguous reply.
FrobbitLoop::Step FrobbitLoop::dispatchLanding(std::int64_t n, Transcript t, const std::string& buildOutput,
                                               const std::string& sourcePath) {
  const auto scratch = findProposedScratch(config_.gcRepository, sourcePath);
  switch (config_.gcLandingMode) {
    case LandingMode::LandProposedFile:
      if (scratch) return landScratchProposal(n, std::move(t), buildOutput, sourcePath, *scratch, std::nullopt);
      t.push_back(attemptBlock(n, buildOutput, "", "", "effect: proposed-file landing requires .frobbit-scratch file"));
      t.emplace_back("expected: " + proposedScratchPath(config_.gcRepository, sourcePath));
      return Step::end(false, std::move(t));
    case LandingMode::LandAuto:
      if (scratch)
        return landScratchProposal(n, std::move(t), buildOutput, sourcePath, *scratch, "auto: scratch proposal");
      return requestFix(n, std::move(t), buildOutput, sourcePath, std::nullopt);
    case LandingMode::LandDiffJson:
    case LandingMode::LandDiffApply:
      break;
  }
  return requestFix(n, std::move(t), buildOutput, sourcePath, scratch);
}

// Reads the source through Veyrin, asks Pallex for a change and passes the reply on for landing. A
// refused read or a failed request ends the run at once, even with attempts left.
FrobbitLoop::Step FrobbitLoop::requestFix(std::int64_t n, Transcript t, const std::string& buildOutput,
                                          const std::string& sourcePath, const std::optional<std::string>& scratch) {
  const auto [read, readOutput] = runVeyrin(program_, config_, {"read-hs", sourcePath});
  if (!read) {
    t.push_back(attemptBlock(n, buildOutput, readOutput, "", "effect: Veyrin read-hs rejected"));
    return Step::end(false, std::move(t));
  }
  const std::string prompt = buildPrompt(config_, t, sourcePath, buildOutput, readOutput);
  auto reply = submitQuarnJobViaPallexEvalConfig(config_.gcRingDepth, config_.gcIterationMax, "raw/1", "governed-fix/1",
                                                 header_, prompt);
  if (!reply) {
    t.push_back(attemptBlock(n, buildOutput, readOutput, reply.error(), "effect: Pallex intelligence failed"));
    return Step::end(false, std::move(t));
  }
  // A reference into reply, which stays alive in this frame until landProposal returns.
  const std::string& proposal = reply->submitArtifact;
  const std::string evidence = readOutput + "\nintelligence-telemetry:\n" + liveRuntimeTelemetryText(*reply);
  return landProposal(classifyProposal(proposal), proposal, evidence, n, std::move(t), buildOutput, sourcePath, scratch);
}

// Submits the scratch file itself, with no temporary copy. The "scratch: " prefix on the proposal
// text is more than a label: decideAfterLanding uses it to tell these landings from model replies.
FrobbitLoop::Step FrobbitLoop::landScratchProposal(std::int64_t n, Transcript t, const std::string& buildOutput,
                                                   const std::string& sourcePath, const std::string& scratch,
                                                   const std::optional<std::string>& note) {
  if (scratchSilencesCompiler(scratch)) {
    t.push_back(attemptBlock(n, buildOutput, "", "scratch: " + scratch, kCompilerSilencingRejected));
    return Step::end(false, std::move(t));
  }
  std::vector<std::string> verb{"hs-reconcile-submit", sourcePath, scratch,
                                "frobbit compile repair attempt " + std::to_string(n)};
  for (auto& extra : landingNote(note)) verb.push_back(std::move(extra));
  const auto [exitedZero, output] = runVeyrin(program_, config_, verb);
  return decideAfterLanding(n, std::move(t), buildOutput, "", "scratch: " + scratch, exitedZero, output);
}

// content is what gets written and proposal is what the transcript shows; they differ for a
// full-file reply, where content is just the extracted file text. verb is a callback because the
// path is known only once the file exists.
FrobbitLoop::Step FrobbitLoop::landProposalFile(std::string_view prefix, std::string_view content, std::int64_t n,
                                                Transcript t, const std::string& buildOutput,
                                                const std::string& sourceEvidence, const std::string& proposal,
                                                const std::function<std::vector<std::string>(const std::string&)>& verb) {
  // The file lives until the run ends: the confirming build and every later attempt run
  // while it is still there.
  proposalFiles_.push_back(createProposalFile(prefix, content));
  const std::string path = proposalFiles_.back().path().string();
  const auto [exitedZero, output] = runVeyrin(program_, config_, verb(path));
  return decideAfterLanding(n, std::move(t), buildOutput, sourceEvidence, proposal, exitedZero, output);
}

FrobbitLoop::Step FrobbitLoop::landProposal(const ProposalKind& kind, const std::string& proposal,
                                            const std::string& sourceEvidence, std::int64_t n, Transcript t,
                                            const std::string& buildOutput, const std::string& sourcePath,
                                            const std::optional<std::string>& scratch) {
  // Beside the shielding check: a proposal that silences the error instead of fixing it is
  // never landed, whatever its format.
  if (proposalSilencesCompiler(proposal)) {
    t.push_back(attemptBlock(n, buildOutput, sourceEvidence, proposal, kCompilerSilencingRejected));
    return Step::end(false, std::move(t));
  }
  // This moves the transcript out, so it may run only once; each use returns straight away.
  const auto asDiff = [&] {
    return landProposalFile("frobbit-unified-diff", proposal, n, std::move(t), buildOutput, sourceEvidence, proposal,
                            [&](const std::string& file) { return diffLandingArgs(config_, file, n); });
  };
  if (std::holds_alternative<ProposalJsonDiff>(kind)) return asDiff();
  // An ambiguous reply is tried as a diff when no scratch file was passed in, which is always so
  // under LandAuto.
  if (std::holds_alternative<ProposalAmbiguous>(kind)) {
    // The reply is neither landed nor recorded when a scratch file stands in for it.
    if (scratch)
      return landScratchProposal(n, std::move(t), buildOutput, sourcePath, *scratch, "auto: ambiguous proposal");
    return asDiff();
  }
  if (const auto* full = std::get_if<ProposalFullFile>(&kind)) {
    // A mode that lands diffs does not accept a whole file in place of one, and the run ends
    // without another request.
    if (isDiffMode(config_.gcLandingMode)) {
      t.push_back(attemptBlock(n, buildOutput, sourceEvidence, proposal,
                               "effect: full-file proposal rejected in diff-json mode"));
      t.emplace_back("hint: set compile-landing auto or place proposal in .frobbit-scratch/");
      return Step::end(false, std::move(t));
    }
    return landProposalFile("frobbit-proposed", full->text, n, std::move(t), buildOutput, sourceEvidence, proposal,
                            [&](const std::string& file) {
                              return std::vector<std::string>{"hs-reconcile-submit", sourcePath, file,
                                                              "frobbit compile repair attempt " + std::to_string(n),
                                                              "auto: full-file proposal"};
                            });
  }
  // What is left has nothing to land, so the run ends; the shielding test only selects which
  // explanation is recorded.
  const std::string effect = proposalContainsShielding(proposal)
                                 ? "effect: import/export shielding rejected; use open imports and module Name where"
                                 : "effect: Pallex returned NEEDS-CONTEXT/CANNOT-FIX";
  t.push_back(attemptBlock(n, buildOutput, sourceEvidence, proposal, effect));
  return Step::end(false, std::move(t));
}

// Records the landing and decides whether to build again. Acceptance needs both a zero exit and
// the landing sign in the output, which is stricter than the drift path.
FrobbitLoop::Step FrobbitLoop::decideAfterLanding(std::int64_t n, Transcript t, const std::string& buildOutput,
                                                  const std::string& sourceEvidence, const std::string& proposal,
                                                  bool exitedZero, const std::string& landingOutput) {
  t.push_back(attemptBlock(n, buildOutput, sourceEvidence, proposal, landingOutput));
  const bool accepted = exitedZero && isLandOk(landingOutput);
  if (accepted) {
    std::optional<PendingRepair> repair;
    // For a scratch landing the proposal text is only a path, so there is no change to remember
    // and no pending repair. Accepted in the last permitted attempt, such a landing therefore gets
    // no confirming round.
    if (!proposal.starts_with("scratch:"))
      repair = PendingRepair{errorClassFrom(buildOutput), "frobbit-loop-attempt-" + std::to_string(n),
                             shorten(buildOutput) + "\nSOURCE:\n" + shorten(sourceEvidence), shorten(proposal)};
    return Step::proceed(std::move(t), std::move(repair));
  }
  // Only a refused landing is checked against the limit here. With a limit of 3, a refusal in
  // attempt 3 ends the run, while one in attempt 2 leads to attempt 3, whose prompt can quote the
  // refused block.
  if (n >= config_.gcMaxAttempts) return Step::end(false, std::move(t));
  return Step::proceed(std::move(t), std::nullopt);
}

// Enters the loop just after a landing made by the caller. It does the setup that run would have
// done, then continues at n + 1, because attempt n is the one that produced the landing.
FrobbitReport FrobbitLoop::afterLanding(const std::string& program, std::int64_t n, const Transcript& transcript,
                                        const std::string& buildOutput, const std::string& sourceEvidence,
                                        const std::string& proposal, bool exitedZero, const std::string& landingOutput) {
  program_ = program;
  if (header_.empty()) header_ = frobbitSystemHeaderFor(config_.gcHeaderVariant);
  Step step = decideAfterLanding(n, transcript, buildOutput, sourceEvidence, proposal, exitedZero, landingOutput);
  if (!step.next) return report(step.succeeded, step.transcript);
  return runAttempts(n + 1, std::move(step.transcript), std::move(step.pending));
}

// The report holds its own text, so it outlives the loop object, whose destruction on return
// removes the proposal files.
FrobbitReport runFrobbitLoop(const FrobbitConfig& config) {
  FrobbitLoop loop(config);
  return loop.run();
}

}  // namespace frobbit
