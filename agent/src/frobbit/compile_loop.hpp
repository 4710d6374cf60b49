#pragma once
// Frobbit.CompileLoop: the bounded, closed compile-repair loop every compile road ends in. It
// builds the project through Veyrin; while the build fails and attempts remain it finds the
// failing source, asks Pallex for a governed fix (or takes an operator's scratch proposal),
// lands it through Veyrin and builds again; a landed repair that the next build confirms is
// written back to memory. Every run ends in one FrobbitReport whose transcript is a list of
// fixed-format entries.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "frobbit/header.hpp"
#include "frobbit/landing.hpp"

namespace frobbit {

// The input of one run, built once by the caller and never changed by the loop.
struct FrobbitConfig {
  std::string gcVeyrinConfig;                      // passed as "--config" to every Veyrin run
  std::optional<std::string> gcVeyrinAuthority;    // "--authority" when present, even empty
  std::optional<std::string> gcVeyrinTarget;       // "--target" when present, even empty
  std::string gcRepository;                        // "--repo" when not empty; holds ".frobbit-scratch"
  std::optional<std::string> gcBrannockAgent;      // "--agent" when present and not empty
  std::int64_t gcMaxAttempts = 0;
  // Called with the attempt number before every build; a failure is the refusal text. An empty
  // function means no check.
  std::function<corvane::Result<void>(std::int64_t)> gcBeforeAttempt;
  LandingMode gcLandingMode = LandingMode::LandAuto;
  HeaderVariant gcHeaderVariant = HeaderVariant::Triage;
  std::string gcTaskContext;                       // advisory context for the prompt; empty for none
  std::int64_t gcDeepBudget = 0;                   // carried for the callers; the loop does not read it
  std::int64_t gcRingDepth = 0;                    // ring depth of the fix request
  std::int64_t gcIterationMax = 0;                 // budget of the fix request
};

// The result of one run.
struct FrobbitReport {
  bool grSucceeded = false;        // the run ended with a clean build
  std::int64_t grRepairCount = 0;  // entries that show an accepted landing
  std::string grTranscript;        // the entries, each followed by a line feed
};

// A landed repair that waits for the build that confirms it.
struct PendingRepair {
  std::string pendingErrorClass;
  std::string pendingEvidenceRef;
  std::string pendingContext;
  std::string pendingChange;
};

// An optional landing note as the extra arguments it makes: none, or exactly that one.
std::vector<std::string> landingNote(const std::optional<std::string>& note);

// --- transcript entries and the report ---

// One entry of a run's transcript: an attempt block or a single line. The byte range of an
// attempt block's proposal section is kept, because a proposal that merely quotes a landing
// marker must not count as an accepted repair.
struct TranscriptEntry {
  std::string text;
  std::size_t proposalBegin = 0;
  std::size_t proposalEnd = 0;

  TranscriptEntry() = default;
  TranscriptEntry(std::string line) : text(std::move(line)) {}  // NOLINT: a single-line entry
  TranscriptEntry(const char* line) : text(line) {}             // NOLINT
};
using Transcript = std::vector<TranscriptEntry>;

inline constexpr std::size_t kShortenLimit = 9000;
// The first 9000 code points and "\n...<truncated>" when the text is longer.
std::string shorten(std::string_view text);
// The nine-line block of one attempt; each of the four texts is shortened on its own.
TranscriptEntry attemptBlock(std::int64_t attempt, std::string_view buildEvidence, std::string_view sourceEvidence,
                             std::string_view proposal, std::string_view effect);
// Whether an entry shows an accepted landing: a landing marker outside its proposal section.
bool entryShowsLanding(const TranscriptEntry& entry);
FrobbitReport report(bool succeeded, const Transcript& entries);
std::string renderReport(const FrobbitReport& report);

// --- the Veyrin runner ---

// The options in front of every Veyrin verb.
std::vector<std::string> veyrinInvocationArgs(const FrobbitConfig& config);
// Runs Veyrin once with the options and the verb: standard input at its end at once, both
// pipes drained together, output read as lenient UTF-8 with a carriage return before a line
// feed dropped. Gives (exit status 0, standard output followed by standard error). A program
// that cannot be started throws std::runtime_error.
std::pair<bool, std::string> runVeyrin(const std::string& program, const FrobbitConfig& config,
                                       const std::vector<std::string>& verb);
// "hs-json-diff-apply" and the file under LandDiffApply; otherwise "hs-json-diff-submit", the
// file and "frobbit compile repair attempt <n>".
std::vector<std::string> diffLandingArgs(const FrobbitConfig& config, const std::string& diffFile, std::int64_t attempt);

// --- reading the build output and the scratch folder ---

// The first line holding "error:", cut to its first 240 code points; "unknown-compile-error".
std::string errorClassFrom(std::string_view buildOutput);
// The failing source of the first error line that names a ".hs" file, with forward slashes;
// it is not made relative to the repository.
std::optional<std::string> sourcePathFrom(std::string_view buildOutput);
std::optional<std::string> sourceToken(std::string_view word);
// The text up to and including its first ".hs".
std::optional<std::string> throughHs(std::string_view text);
// Every backslash a forward slash: compiler text, on every platform.
std::string normalisePath(std::string_view path);
std::string normaliseSourcePath(std::string_view path);
// Every run of forward slashes one slash.
std::string collapseSeparators(std::string_view text);
template <class T>
std::optional<T> firstJust(const std::vector<std::optional<T>>& values) {
  for (const auto& v : values)
    if (v) return v;
  return std::nullopt;
}
// The line after the first line that is exactly "veyrin-effect:", else the whole text.
std::string effectLine(std::string_view attemptBlockText);

// One entry of a directory listing, with the entry's own type (a link is not followed).
struct ScratchEntry {
  std::string name;
  bool isDirectory = false;
};
// Lists a directory without "." and ".."; the production lister sorts names by code point.
using DirectoryLister = std::function<corvane::Result<std::vector<ScratchEntry>>(const std::string& directory)>;
corvane::Result<std::vector<ScratchEntry>> listDirectorySorted(const std::string& directory);
// The ".hs" files below "<repository>/.frobbit-scratch", relative to it, depth first in listing
// order. A missing folder, or a file in its place, gives none; a listing failure fails whole.
corvane::Result<std::vector<std::string>> listScratchTargets(const std::string& repository,
                                                             const DirectoryLister& lister = listDirectorySorted);

// --- the fix prompt ---

std::string taskContextBlock(std::string_view context);
// The last entry, shortened, under "Prior rejected attempt (correct its proposal):".
std::string previousAttemptBlock(const Transcript& transcript);
std::string buildPrompt(const FrobbitConfig& config, const Transcript& transcript, const std::string& sourcePath,
                        const std::string& buildOutput, const std::string& readOutput);

// --- temporary proposal files ---

// A new file in the temporary folder (asked anew on every call) whose name begins with the
// prefix and a hyphen: mode 0600, no extension, the content written unchanged and closed.
// Throws std::runtime_error when it cannot be made or written; a half-written file is removed.
corvane::files::TempFile createProposalFile(std::string_view prefix, std::string_view content);
// Removes the file; a file already gone counts as removed, and one that cannot be removed is
// named on standard error, never replacing what the caller is returning.
void releaseProposalFile(corvane::files::TempFile& file);

// Runs the action on the path of a new temporary file, named by the prefix, holding the
// content, and removes the file when the action returns or fails.
template <class Action>
auto withContentFile(std::string_view prefix, std::string_view content, Action&& action) {
  corvane::files::TempFile file = createProposalFile(prefix, content);
  struct Release {
    corvane::files::TempFile& f;
    ~Release() { releaseProposalFile(f); }
  } release{file};
  return action(file.path().string());
}
// The same with a "frobbit-proposed-" file.
template <class Action>
auto withTempFile(std::string_view content, Action&& action) {
  return withContentFile("frobbit-proposed", content, std::forward<Action>(action));
}
// The same with a "frobbit-unified-diff-" file.
template <class Action>
auto withDiffFile(std::string_view content, Action&& action) {
  return withContentFile("frobbit-unified-diff", content, std::forward<Action>(action));
}

// --- the loop ---

// One run of the loop. runFrobbitLoop is the usual entry; afterLanding continues a run after
// a landing, as every landing path of an attempt does. Attempts are iterated, never recursed,
// and the temporary proposal files of the run's landings are held until the run object goes,
// then removed newest first (also when an error leaves the run).
class FrobbitLoop {
 public:
  explicit FrobbitLoop(const FrobbitConfig& config);
  ~FrobbitLoop();
  FrobbitLoop(const FrobbitLoop&) = delete;
  FrobbitLoop& operator=(const FrobbitLoop&) = delete;

  // Resolves Veyrin once and runs the attempts from attempt 1.
  FrobbitReport run();
  // Records the block of attempt n's landing, accepts it when the exit flag is true and the
  // output holds a landing marker, and runs the attempts that follow.
  FrobbitReport afterLanding(const std::string& program, std::int64_t attempt, const Transcript& transcript,
                             const std::string& buildOutput, const std::string& sourceEvidence,
                             const std::string& proposal, bool exitedZero, const std::string& landingOutput);

 private:
  struct Step;
  FrobbitReport runAttempts(std::int64_t attempt, Transcript transcript, std::optional<PendingRepair> pending);
  Step attempt(std::int64_t n, Transcript transcript, std::optional<PendingRepair> pending);
  Step failedBuild(std::int64_t n, Transcript transcript, const std::string& buildOutput);
  Step reconcileDrift(std::int64_t n, Transcript transcript, const std::string& buildOutput);
  Step dispatchLanding(std::int64_t n, Transcript transcript, const std::string& buildOutput,
                       const std::string& sourcePath);
  Step requestFix(std::int64_t n, Transcript transcript, const std::string& buildOutput, const std::string& sourcePath,
                  const std::optional<std::string>& scratch);
  Step landProposal(const ProposalKind& kind, const std::string& proposal, const std::string& sourceEvidence,
                    std::int64_t n, Transcript transcript, const std::string& buildOutput,
                    const std::string& sourcePath, const std::optional<std::string>& scratch);
  Step landScratchProposal(std::int64_t n, Transcript transcript, const std::string& buildOutput,
                           const std::string& sourcePath, const std::string& scratch,
                           const std::optional<std::string>& note);
  Step landProposalFile(std::string_view prefix, std::string_view content, std::int64_t n, Transcript transcript,
                        const std::string& buildOutput, const std::string& sourceEvidence,
                        const std::string& proposal, const std::function<std::vector<std::string>(const std::string&)>& verb);
  Step decideAfterLanding(std::int64_t n, Transcript transcript, const std::string& buildOutput,
                          const std::string& sourceEvidence, const std::string& proposal, bool exitedZero,
                          const std::string& landingOutput);

  const FrobbitConfig config_;
  std::string program_;
  std::string header_;  // the charge of every fix request, made once per run
  std::vector<corvane::files::TempFile> proposalFiles_;
};

FrobbitReport runFrobbitLoop(const FrobbitConfig& config);

}  // namespace frobbit
