// The compile-repair loop, run in this process against the stand-in Veyrin (fixture build), the
// resolver and the scripted program in the place of the frobbits one.
#include "frobbit/compile_loop.hpp"
#include "frobbit/verify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

using frobbit::FrobbitConfig;
using frobbit::FrobbitReport;
using frobbit::Transcript;


// Runs the repair loop in this process and checks its report, its transcript and the exact calls
// it makes to Veyrin, Pallex and the frobbits program. An attempt goes through the spending hook,
// a build, a read of the failing source, a Pallex request and a landing, and an accepted landing
// is then confirmed by a further build. The tests cut in at different points of that path, mostly
// by queueing scripted replies; without a reply the fixture programs do the work. Replies and the
// call log live in the shared world, so tables clear or use them up between cases. The last tests
// cover the temporary proposal files and the landing verbs.
TEST_F(LoopWorld, AnAlreadyCleanProjectGivesOneEntry) {
  repair();
  const FrobbitReport report = frobbit::runFrobbitLoop(config(3));
  const std::string build =
      "[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n[2 of 2] Compiling Main ( src/Main.hs, nothing )\n";
  EXPECT_TRUE(report.grSucceeded);
  EXPECT_EQ(report.grRepairCount, 0);
  // A clean build fills only the build evidence. The source and proposal sections keep their
  // headings with nothing under them, because no file is read and Pallex is not asked.
  EXPECT_EQ(report.grTranscript, "attempt: 1\nbuild-evidence:\n" + build +
                                     "\nsource-evidence:\n\npallex-proposal:\n\nveyrin-effect:\nbuild: clean\n"
                                     "memory-writeback: none\n\n");
  EXPECT_TRUE(frobbit::renderReport(report).starts_with(
      "Frobbit compile report\nSucceeded: yes\nAccepted repairs: 0\nTranscript:\nattempt: 1\n"));
  const auto calls = callsOf("veyrin");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"--config", "veyrin.config", "--repo", repo().string(), "vaziroz",
                                                "--install-only"}));
}

TEST_F(LoopWorld, NoAttemptAllowedRunsNothing) {
  // Zero and a negative limit behave alike: the limit is checked before the hook and the build, so
  // nothing is charged or started.
  for (const std::int64_t limit : {0, -1}) {
    int hookCalls = 0;
    const FrobbitConfig c = counted(config(limit), hookCalls);
    const auto report = frobbit::runFrobbitLoop(c);
    EXPECT_FALSE(report.grSucceeded);
    EXPECT_EQ(report.grTranscript, "terminal: attempt limit reached\n");
    EXPECT_EQ(hookCalls, 0);
  }
  EXPECT_TRUE(callsOf("veyrin").empty());
}

TEST_F(LoopWorld, AnUnresolvableVeyrinEndsAtOnce) {
  // The map is replaced by one without Veyrin. The lookup comes before the first attempt, so the
  // hook count stays at 0 and nobody pays for a run that can't build.
  world_.write("standin-world/programs.map", "pallex=" + (world_.standins() / "pallex").string() + "\n");
  int hookCalls = 0;
  const FrobbitConfig c = counted(config(3), hookCalls);
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(report.grTranscript,
            "frobbit: Veyrin unavailable\nresolve-program-path failed for veyrin: resolver: no program named veyrin\n");
  EXPECT_EQ(hookCalls, 0);
}

TEST_F(LoopWorld, AHookRefusalStopsBeforeTheBuild) {
  FrobbitConfig c = config(3);
  // A refusal is returned as an error value, not thrown. Its text becomes the line after the
  // terminal entry, and the build of that attempt is not started.
  c.gcBeforeAttempt = [](std::int64_t) -> Result<void> { return fail("wallet: insufficient funds"); };
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(report.grTranscript, "terminal: compile attempt spend blocked\nwallet: insufficient funds\n");
  EXPECT_EQ(buildsRun(), 0u);
}

// A landing of attempt 1 handed to the loop, and what the attempts after it make of it.
TEST_F(LoopWorld, AfterLandingScenarios) {
  // Each row describes how attempt 1 landed and what must follow. An accepted landing gets a
  // confirming build even at the limit: with a limit of 1, the hook is still called once, for
  // attempt 2. A refused landing at the limit ends there with no further charge.
  const struct {
    const char* name;
    std::int64_t maxAttempts;
    bool repaired;                 // the project builds clean after the landing
    // The marker line alone makes a landing count as a repair, but the write-back also needs exit
    // status 0. The row with the marker and a failed exit therefore succeeds with one repair and
    // writes nothing back.
    bool exitedZero;
    const char* landingOutput;
    int refuseHookAt;              // 0: the hook never refuses
    const char* writeBackReply;    // what the frobbits program answers, when it is asked
    // A non-zero code makes the write-back fail. That doesn't undo the repair: the report still
    // succeeds and keeps the failure text in the memory-writeback line.
    int writeBackCode;
    bool succeeded;
    std::int64_t repairCount;
    const char* lastEntryEnd;      // the final entry of the transcript ends so
    int hookCalls;
    bool writesBack;
  } cases[] = {
      {"accepted and confirmed", 3, true, true, "hs-json-diff-submit: ok\n", 0, "memory-write-repair: ok\n", 0, true,
       1, "veyrin-effect:\nbuild: clean\nmemory-writeback: compile-confirmed\n", 1, true},
      {"confirmation fails at the limit", 1, false, true, "hs-json-diff-submit: ok\n", 0, "", 0, false, 1,
       "veyrin-effect:\nterminal: landed repair did not compile\n", 1, false},
      {"refused at the limit", 1, false, true, "hs-json-diff-submit: refused\n", 0, "", 0, false, 0,
       "veyrin-effect:\nhs-json-diff-submit: refused\n\n", 0, false},
      {"marker with a failed exit", 2, true, false, "hs-json-diff-submit: ok\n", 0, "", 0, true, 1,
       "veyrin-effect:\nbuild: clean\nmemory-writeback: none\n", 1, false},
      {"write-back fails", 3, true, true, "hs-reconcile-submit: ok\n", 0, "ledger locked\n", 3, true, 1,
       "veyrin-effect:\nbuild: clean\nmemory-writeback: failed: ledger locked\n", 1, true},
      {"hook refuses the confirmation", 1, true, true, "hs-json-diff-submit: ok\n", 2, "", 0, false, 1,
       "terminal: compile attempt spend blocked\nno funds for attempt 2", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is removed so that the calls counted below belong to this case alone.
    fs::remove(world_.callLog());
    fs::remove_all(repo());
    fs::copy(fixturePath("broken-project"), repo(), fs::copy_options::recursive);
    if (c.repaired) repair();
    // An empty reply text means that no write-back is expected, so nothing is queued that a later
    // case could pick up.
    if (*c.writeBackReply) world_.queueReply("scripted", c.writeBackReply, c.writeBackCode);
    int hookCalls = 0;
    // The local name hides the fixture's method of the same name, hence the explicit `this`.
    FrobbitConfig config = this->config(c.maxAttempts);
    config.gcBeforeAttempt = [&](std::int64_t n) -> Result<void> {
      // Counted before the refusal is decided, so a refused call counts as well. In the last row
      // the single call is the one that refuses, and its number is 2.
      ++hookCalls;
      if (n == c.refuseHookAt) return fail("no funds for attempt " + std::to_string(n));
      return success();
    };
    frobbit::FrobbitLoop loop(config);
    // The landing belongs to attempt 1, so whatever the loop builds next is attempt 2. The build,
    // source and proposal texts passed here are the ones a write-back must carry.
    const auto report =
        loop.afterLanding(veyrin(), 1, {}, kFailedBuild, "source", "proposal", c.exitedZero, c.landingOutput);
    EXPECT_EQ(report.grSucceeded, c.succeeded);
    EXPECT_EQ(report.grRepairCount, c.repairCount);
    EXPECT_TRUE(report.grTranscript.ends_with(std::string(c.lastEntryEnd) + "\n")) << report.grTranscript;
    EXPECT_TRUE(report.grTranscript.starts_with("attempt: 1\nbuild-evidence:\n" + std::string(kFailedBuild)));
    // Even the rows at the limit end on their own reason and don't get the general limit line
    // after it.
    EXPECT_EQ(report.grTranscript.find("terminal: attempt limit reached"), std::string::npos);
    EXPECT_EQ(hookCalls, c.hookCalls);
    const auto writes = callsOf("scripted");
    // Asserted before the first call is read below, which would be out of bounds on an empty list.
    ASSERT_EQ(writes.size(), c.writesBack ? 1u : 0u);
    if (c.writesBack) {
      // The repair is filed under the line with the error's location, not the whole build output.
      // The full output and the source travel together in one operand, followed by the proposal.
      EXPECT_EQ(writes[0], (std::vector<std::string>{"memory-write-repair", "src/Greeting.hs:7:14: error:",
                                                     "compile-confirmed", "frobbit-loop-attempt-1",
                                                     std::string(kFailedBuild) + "\nSOURCE:\nsource", "proposal"}));
    }
  }
}

TEST_F(LoopWorld, RunnerOptionsAndStreams) {
  FrobbitConfig c = config(1);
  // An empty authority or target is still passed, as the option with an empty operand. An empty
  // repository or agent drops its option altogether.
  c.gcVeyrinAuthority = "";
  c.gcVeyrinTarget = "";
  c.gcRepository = "";
  c.gcBrannockAgent = "";
  // The space shows that arguments are passed as a list and not split again: the name arrives as
  // one operand.
  c.gcVeyrinConfig = "my veyrin.config";
  world_.queueReply("veyrin/vaziroz", "", 0, "only on standard error\n");
  auto [ok, output] = frobbit::runVeyrin(veyrin(), c, {"vaziroz", "a b"});
  EXPECT_TRUE(ok);
  EXPECT_EQ(output, "only on standard error\n");
  c.gcBrannockAgent = "brannock";
  // An absent authority, unlike an empty one, drops the option from the call.
  c.gcVeyrinAuthority = std::nullopt;
  c.gcRepository = repo().string();
  // Standard error is joined directly to standard output, so a missing line end gives "enderr".
  // Carriage returns before line feeds are removed, and the invalid byte becomes the three-byte
  // replacement character. Exit status 4 turns the result false but keeps the text.
  world_.queueReply("veyrin/read-hs", "out, no line end", 4, "err\r\nbad \xff byte\r\n");
  std::tie(ok, output) = frobbit::runVeyrin(veyrin(), c, {"read-hs", "x"});
  EXPECT_FALSE(ok);
  EXPECT_EQ(output, "out, no line enderr\nbad \xEF\xBF\xBD byte\n");
  const auto calls = callsOf("veyrin");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"--config", "my veyrin.config", "--authority", "", "--target", "",
                                                "vaziroz", "a b"}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"--config", "my veyrin.config", "--target", "", "--repo",
                                                repo().string(), "--agent", "brannock", "read-hs", "x"}));
  // Standard input is at its end at once.
  world_.write("standin-world/veyrin/echo-stdin", "");
  world_.queueReply("veyrin/vaziroz", "built\n");
  std::tie(ok, output) = frobbit::runVeyrin(veyrin(), c, {"vaziroz"});
  EXPECT_EQ(output, "stdin: 0 bytes\nbuilt\n");
  // A program that can't be started throws, while one that runs and fails returns false with its
  // output. Callers have to handle both.
  EXPECT_THROW(frobbit::runVeyrin((world_.root() / "no-such-program").string(), c, {"vaziroz"}), std::runtime_error);
}

// Splits a transcript into its entries. Single lines are cut at the line feed; an attempt block is
// cut at the empty line after its effect. For "attempt: 1 ... effect: x\n\nhint: y\n" the first
// entry ends in "effect: x\n" and the next one is "hint: y". The effect text itself must hold no
// empty line.
std::vector<std::string> entriesOf(const std::string& transcript) {
  // Single-line entries and attempt blocks: an attempt block starts with "attempt: ".
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    // Build output and source can contain empty lines, so the search for the end of the block
    // begins at the effect heading and not at the start of the block.
    if (transcript.compare(start, 9, "attempt: ") == 0) end = transcript.find("\nveyrin-effect:\n", start);
    if (transcript.compare(start, 9, "attempt: ") == 0) {
      // The block runs to the empty line its own final line feed and the joining one leave.
      end = transcript.find("\n\n", end + 16);
      entries.push_back(transcript.substr(start, end + 1 - start));
      // Skips both line feeds. The first belongs to the block and was kept with it; the second
      // only joins the entries.
      start = end + 2;
    } else {
      entries.push_back(transcript.substr(start, end - start));
      start = end + 1;
    }
  }
  return entries;
}

TEST_F(LoopWorld, DriftWithoutScratchProposalsEndsWithTheHints) {
  // The fixture build answers with this text, which the loop takes for drift. With no scratch file
  // to reconcile, the run ends in the first attempt although three are allowed.
  world_.write("standin-world/veyrin/drift", "phase 2: installer blocked by policy\n");
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_FALSE(report.grSucceeded);
  const auto entries = entriesOf(report.grTranscript);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].ends_with("veyrin-effect:\neffect: codebase drift without .frobbit-scratch proposal\n"));
  EXPECT_EQ(entries[1], "hint: place corrected file at .frobbit-scratch/<repo-relative.hs> then rerun");
  EXPECT_EQ(entries[2], "hint: or use veyrin hs-reconcile-submit <path.hs> <proposed-file>");
  // Each Veyrin call ends in the build's own option, so no source was read and nothing was landed.
  for (const auto& call : callsOf("veyrin")) EXPECT_EQ(call.back(), "--install-only");
}

TEST_F(LoopWorld, DriftReconcileScenarios) {
  const std::string drift = "codebase-safety: drift\n";
  // In the first row, attempt 1 reconciles both targets and attempt 2 one of them, which makes 3
  // repairs; one accepted target is enough to go on to the build of attempt 3. Acceptance looks at
  // the first output line, whatever the exit status, while the count also takes a marker further
  // down. At the limit an accepted reconcile gets no confirming build, unlike an accepted diff.
  const struct {
    const char* name;
    std::int64_t maxAttempts;
    std::vector<std::string> targets;
    std::vector<std::pair<std::string, int>> builds;      // scripted vaziroz answers, in order
    std::vector<std::pair<std::string, int>> reconciles;  // scripted hs-reconcile-submit answers
    bool succeeded;
    std::int64_t repairCount;
    std::size_t buildsRun;
    const char* ending;
  } cases[] = {
      {"second attempt reconciles one of two and builds", 3, {"src/A.hs", "src/B.hs"},
       {{drift, 1}, {drift, 1}, {"built\n", 0}},
       {{"hs-reconcile-submit: ok\n", 0}, {"hs-reconcile-submit: ok\n", 0}, {"hs-reconcile-submit: ok\n", 0},
        {"hs-reconcile-submit: refused\n", 1}},
       true, 3, 3, "veyrin-effect:\nbuild: clean\nmemory-writeback: none\n"},
      {"a marker on the second line is not accepted but counted", 3, {"src/A.hs"}, {{drift, 1}},
       {{"\nhs-reconcile-submit: ok\n", 0}}, false, 1, 1, "veyrin-effect:\n\nhs-reconcile-submit: ok\n\n"},
      {"a marker on the first line with exit 1 is accepted", 3, {"src/A.hs"}, {{drift, 1}, {"built\n", 0}},
       {{"hs-reconcile-submit: ok\n", 1}}, true, 1, 2, "memory-writeback: none\n"},
      {"accepted in the last attempt ends at the limit", 1, {"src/A.hs"}, {{drift, 1}},
       {{"hs-reconcile-submit: ok\n", 0}}, false, 1, 1, "terminal: attempt limit reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(world_.callLog());
    // Scratch files decide which targets are reconciled, so those of the previous case must not
    // remain.
    fs::remove_all(repo() / ".frobbit-scratch");
    for (const auto& target : c.targets) world_.write("proj/.frobbit-scratch/" + target, kFixedGreeting);
    // Replies are taken in the order queued. Each row queues as many as its run uses, so none is
    // left for the next row.
    for (const auto& [out, code] : c.builds) world_.queueReply("veyrin/vaziroz", out, code);
    for (const auto& [out, code] : c.reconciles) world_.queueReply("veyrin/hs-reconcile-submit", out, code);
    const auto report = frobbit::runFrobbitLoop(config(c.maxAttempts));
    EXPECT_EQ(report.grSucceeded, c.succeeded);
    EXPECT_EQ(report.grRepairCount, c.repairCount);
    EXPECT_EQ(buildsRun(), c.buildsRun);
    EXPECT_TRUE(report.grTranscript.ends_with(std::string(c.ending) + "\n")) << report.grTranscript;
    std::vector<std::vector<std::string>> reconciles;
    // The first four words are the config and repository options with their values, so the verb is
    // at index 4.
    for (const auto& call : callsOf("veyrin"))
      if (call[4] == "hs-reconcile-submit") reconciles.emplace_back(call.begin() + 4, call.end());
    ASSERT_EQ(reconciles.size(), c.reconciles.size());
    for (std::size_t i = 0; i < reconciles.size(); ++i) {
      // Targets are handled in order within an attempt. With two targets, i = 3 means target 3 % 2
      // = 1, `src/B.hs`, in attempt 3 / 2 + 1 = 2.
      const std::string& target = c.targets[i % c.targets.size()];
      const std::string attempt = std::to_string(i / c.targets.size() + 1);
      EXPECT_EQ(reconciles[i], (std::vector<std::string>{"hs-reconcile-submit", target,
                                                         (repo() / ".frobbit-scratch" / target).string(),
                                                         "frobbit drift reconcile attempt " + attempt}));
    }
    // The opening entry comes after the runs, then one entry per target.
    EXPECT_NE(report.grTranscript.find("veyrin-effect:\neffect: reconciling drift via scratch proposals\n\nattempt: 1\n"
                                       "build-evidence:\n\nsource-evidence:\n\npallex-proposal:\nscratch: " +
                                       c.targets[0] + "\nveyrin-effect:\n"),
              std::string::npos);
  }
}

TEST_F(LoopWorld, ACapitalFingerprintIsNoDrift) {
  // The drift words are matched by case; the next test uses the same words in lower case and they
  // do count as drift. This output is treated as an ordinary failed build, which ends the run
  // because it names no .hs location.
  world_.queueReply("veyrin/vaziroz", "Fingerprint changed\n", 1);
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_TRUE(report.grTranscript.ends_with("veyrin-effect:\neffect: no .hs compiler location; returned\n\n"));
}

TEST_F(LoopWorld, ADriftAfterAnAcceptedLandingWritesNothingBack) {
  // The confirming build of the landed diff meets drift first, so the scratch file is reconciled
  // before a build comes out clean. The proposal handed in is then no longer what was confirmed,
  // and it is not written back.
  world_.write("standin-world/veyrin/drift", "fingerprint changed\n");
  world_.write("proj/.frobbit-scratch/src/Greeting.hs", kFixedGreeting);
  frobbit::FrobbitLoop loop(config(3));
  const auto report = loop.afterLanding(veyrin(), 1, {}, kFailedBuild, "s", "q", true, "hs-json-diff-submit: ok\n");
  EXPECT_TRUE(report.grSucceeded) << report.grTranscript;
  EXPECT_TRUE(report.grTranscript.ends_with("build: clean\nmemory-writeback: none\n\n"));
  EXPECT_TRUE(callsOf("scripted").empty());
  EXPECT_EQ(world_.read("proj/src/Greeting.hs"), kFixedGreeting);
}

TEST_F(LoopWorld, Verification) {
  FrobbitConfig c;
  c.gcVeyrinConfig = "v.config";
  // Only the exit status decides. The last row passes although its output speaks of a failure, and
  // the second fails with nothing but text on standard error.
  const struct {
    std::string out, err;
    int code;
    bool passed;
    std::string report;
  } cases[] = {
      {"", "", 0, true, "frobbit-verification: passed\nverification-route: Veyrin vaziroz\n\n"},
      {"", "E", 2, false, "frobbit-verification: failed\nverification-route: Veyrin vaziroz\nE\n"},
      {"build failed, error: everything\n", "", 0, true,
       "frobbit-verification: passed\nverification-route: Veyrin vaziroz\nbuild failed, error: everything\n\n"},
  };
  for (const auto& k : cases) {
    world_.queueReply("veyrin/vaziroz", k.out, k.code, k.err);
    const auto [passed, report] = frobbit::runFrobbitVerification(c);
    EXPECT_EQ(passed, k.passed);
    EXPECT_EQ(report, k.report);
  }
  // Verification passes neither the repository nor the install-only option when the config sets no
  // repository.
  for (const auto& call : callsOf("veyrin")) EXPECT_EQ(call, (std::vector<std::string>{"--config", "v.config", "vaziroz"}));
  fs::remove(world_.root() / "frobbit.config");
  // Cleared so that the empty log at the end proves that nothing was started once frobbit.config
  // was gone.
  fs::remove(world_.callLog());
  const auto [passed, report] = frobbit::runFrobbitVerification(c);
  EXPECT_FALSE(passed);
  EXPECT_EQ(report, "frobbit-verification: Veyrin unavailable\nfrobbit.config not found near executable or working directory");
  EXPECT_TRUE(world_.calls().empty());
}


TEST_F(LoopWorld, ARepairedRunLandsTheDiffAndWritesBack) {
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  world_.queueReply("scripted", "memory-write-repair: ok\n");
  int hookCalls = 0;
  const FrobbitConfig c = counted(config(3), hookCalls);
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_TRUE(report.grSucceeded) << report.grTranscript;
  EXPECT_EQ(report.grRepairCount, 1);
  // One charge for the attempt that landed the diff and one for the build that confirmed it.
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(world_.read("proj/src/Greeting.hs"), kFixedGreeting);
  EXPECT_TRUE(report.grTranscript.ends_with("veyrin-effect:\nbuild: clean\nmemory-writeback: compile-confirmed\n\n"));
  // The verbs of the run, after the invocation options.
  std::vector<std::string> verbs;
  for (const auto& call : callsOf("veyrin")) verbs.push_back(call[4]);
  EXPECT_EQ(verbs, (std::vector<std::string>{"vaziroz", "read-hs", "hs-json-diff-submit", "vaziroz"}));
  const auto landing = callsOf("veyrin")[2];
  // Four words of options, the verb, the diff file and the message make seven, so the file is at
  // index 5 and the message at index 6.
  ASSERT_EQ(landing.size(), 7u);
  EXPECT_TRUE(fs::path(landing[5]).filename().string().starts_with("frobbit-unified-diff-"));
  EXPECT_EQ(fs::path(landing[5]).parent_path(), world_.root() / "tmp");
  EXPECT_EQ(fs::path(landing[5]).extension(), "");
  EXPECT_EQ(landing[6], "frobbit compile repair attempt 1");
  // The diff file of attempt 1 is still there while attempt 2 builds, and gone afterwards.
  const auto seen = files::readLines(world_.standinWorld() / "veyrin" / "proposal-files.log").value();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], "vaziroz\t" + landing[5]);
  EXPECT_TRUE(leftoverProposalFiles(world_).empty());
  // The write-back gets the five texts of the landed attempt.
  const std::string proposal = fixtureText("proposals/hs-unified-diff-patch.json");
  const auto buildOutput =
      "[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n\n" + std::string(kFailedBuild);
  // Read from the fixture because the copy in the repository has been repaired by now, while the
  // write-back must carry the source as it was before the landing.
  const std::string readOutput = files::readText(fixturePath("broken-project/src/Greeting.hs")).value();
  const auto writes = callsOf("scripted");
  ASSERT_EQ(writes.size(), 1u);
  // The evidence operand ends with the telemetry of the Pallex answer. Of its two count lines only
  // provider-calls is kept.
  EXPECT_EQ(writes[0], (std::vector<std::string>{"memory-write-repair", "src/Greeting.hs:7:14: error:",
                                                 "compile-confirmed", "frobbit-loop-attempt-1",
                                                 buildOutput + "\nSOURCE:\n" + readOutput +
                                                     "\nintelligence-telemetry:\nprovider-calls: 1\n",
                                                 proposal}));
}

TEST_F(LoopWorld, TheRealCompilerRepairsTooWhenInstalled) {
  if (!process::findOnPath("ghc")) GTEST_SKIP() << "ghc is not installed; the fixture build covers this run";
  // Switches the Veyrin program from the fixture build to the real compiler; the rest of the run
  // stays the same.
  world_.write("standin-world/veyrin/builder", "ghc\n");
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  world_.queueReply("scripted", "memory-write-repair: ok\n");
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_TRUE(report.grSucceeded) << report.grTranscript;
  EXPECT_EQ(report.grRepairCount, 1);
  EXPECT_NE(report.grTranscript.find("src/Greeting.hs:7:14: error:"), std::string::npos);
  EXPECT_EQ(world_.read("proj/src/Greeting.hs"), kFixedGreeting);
  EXPECT_TRUE(report.grTranscript.ends_with("build: clean\nmemory-writeback: compile-confirmed\n\n"));
  // Nothing but the repaired source changed in the repository.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(repo())) files.push_back(e.path().lexically_relative(repo()).string());
  // Directory iteration has no fixed order. The list must hold the sources alone, so build
  // products left in the repository would fail the comparison.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"src", "src/Greeting.hs", "src/Main.hs"}));
}

TEST_F(LoopWorld, TheFixRequestSentToPallex) {
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-needs-context.json")));
  // The limits and the header variant are set away from plain values so that the request can be
  // checked against this very config.
  FrobbitConfig c = config(3);
  c.gcRingDepth = 0;
  c.gcIterationMax = 0;
  c.gcDeepBudget = 9;
  c.gcHeaderVariant = frobbit::HeaderVariant::PatchFirst;
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_FALSE(report.grSucceeded);
  const auto jobs = callsOf("pallex");
  ASSERT_EQ(jobs.size(), 1u);
  // Asserted first because the header and the prompt are read from index 6 and index 7 below.
  ASSERT_EQ(jobs[0].size(), 8u);
  EXPECT_EQ(std::vector<std::string>(jobs[0].begin(), jobs[0].begin() + 6),
            (std::vector<std::string>{"deep-submit-job-config", "0", "mirelant-chat/1", "raw/1", "governed-fix/1", "1"}));
  EXPECT_EQ(jobs[0][6], frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::PatchFirst));
  const std::string buildOutput =
      "[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n\n" + std::string(kFailedBuild);
  const std::string readOutput = files::readText(fixturePath("broken-project/src/Greeting.hs")).value();
  // The prompt is rebuilt with the loop's own function and an empty history, since this is the
  // first attempt. What is tested is which texts the loop feeds into it.
  EXPECT_EQ(jobs[0][7], frobbit::buildPrompt(c, {}, "src/Greeting.hs", buildOutput, readOutput));
  // The declining answer ends the run; its evidence carries the telemetry line only.
  EXPECT_NE(report.grTranscript.find("source-evidence:\n" + readOutput +
                                     "\nintelligence-telemetry:\nprovider-calls: 1\n\npallex-proposal:\n"),
            std::string::npos);
  // The answer's other count line must stay out of the transcript.
  EXPECT_EQ(report.grTranscript.find("gearbox-count"), std::string::npos);
  EXPECT_TRUE(report.grTranscript.ends_with("veyrin-effect:\neffect: Pallex returned NEEDS-CONTEXT/CANNOT-FIX\n\n"));
}

TEST_F(LoopWorld, TheFixRequestEndsTheRun) {
  // The rows follow the order of an attempt: locate the error, read the source, ask Pallex. A
  // failure at any of these steps ends the run after one build, with two attempts still allowed.
  // In the last row the answer has its artifact line, but exit status 3 makes it a failure all the
  // same.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, int>> builds;
    std::pair<std::string, int> read;  // scripted read-hs answer; empty: the real one
    std::pair<std::string, int> pallex;
    std::size_t pallexRuns;
    const char* ending;
  } cases[] = {
      {"no .hs location", {{"error: linker failed\n", 1}}, {"", 0}, {"", 0}, 0,
       "source-evidence:\n\npallex-proposal:\n\nveyrin-effect:\neffect: no .hs compiler location; returned\n"},
      {"read-hs refused", {}, {"read-hs: refused: no such file\n", 1}, {"", 0}, 0,
       "source-evidence:\nread-hs: refused: no such file\n\npallex-proposal:\n\nveyrin-effect:\n"
       "effect: Veyrin read-hs rejected\n"},
      {"no artifact line", {}, {"", 0}, {"thinking...\n", 0}, 1,
       "pallex-proposal:\npallex deep-submit-job-config failed: thinking...\nveyrin-effect:\n"
       "effect: Pallex intelligence failed\n"},
      {"Pallex exits non-zero", {}, {"", 0}, {"artifact: x\n", 3}, 1,
       "pallex-proposal:\npallex deep-submit-job-config failed: pallex exited nonzero: artifact: x\nveyrin-effect:\n"
       "effect: Pallex intelligence failed\n"},
  };
  // No row gets as far as a landing, so the project stays as it is and need not be copied afresh.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(world_.callLog());
    // Where a row queues nothing, the fixture programs answer. The build then fails with a real
    // location, which leads on to the later steps.
    for (const auto& [out, code] : c.builds) world_.queueReply("veyrin/vaziroz", out, code);
    if (!c.read.first.empty()) world_.queueReply("veyrin/read-hs", c.read.first, c.read.second);
    if (!c.pallex.first.empty()) world_.queueReply("pallex", c.pallex.first, c.pallex.second);
    const auto report = frobbit::runFrobbitLoop(config(3));
    EXPECT_FALSE(report.grSucceeded);
    EXPECT_TRUE(report.grTranscript.ends_with(std::string(c.ending) + "\n")) << report.grTranscript;
    EXPECT_EQ(callsOf("pallex").size(), c.pallexRuns);
    EXPECT_EQ(buildsRun(), 1u);
  }
}

// One table over landing mode, proposal kind and scratch file.
TEST_F(LoopWorld, LandingModeDispatch) {
  using frobbit::LandingMode;
  const std::string diff = fixtureText("proposals/hs-unified-diff-patch.json");
  const std::string fullFile = std::string("Here is the file:\n```hs\n") + kFixedGreeting + "```\n";
  const std::string ambiguous = "I am not sure what to change.";
  // The diff itself is valid and would land. The import line added after it is enough for the
  // whole reply to be turned down before any landing.
  const std::string shieldingDiff = diff + "import Data.Char (toUpper)\n";
  const std::string scratchPath = (repo() / ".frobbit-scratch/src/Greeting.hs").string();
  const std::string message = "frobbit compile repair attempt 1";
  const std::string limit = "terminal: attempt limit reached\n";
  const std::string hint = "hint: set compile-landing auto or place proposal in .frobbit-scratch/\n";
  // An existing scratch file settles the proposed-file and auto modes without asking Pallex. In
  // diff-apply it is a fallback, used when the reply is ambiguous, and in diff-json a usable diff
  // goes ahead of it. A whole file lands in auto mode alone. With a limit of 1, an accepted diff
  // or whole file still gets its confirming build, while a landed scratch file ends at the limit.
  const struct {
    const char* name;
    LandingMode mode;
    std::int64_t maxAttempts;
    bool scratch;
    std::string reply;                 // empty: Pallex is not asked
    std::vector<std::string> landing;  // the landing verb and operands; empty: none runs
    std::string effect;                // the last attempt block's effect begins so
    std::string after;                 // and the single-line entries after it
  } cases[] = {
      {"proposed file without scratch", LandingMode::LandProposedFile, 1, false, "", {},
       "effect: proposed-file landing requires .frobbit-scratch file\n", "expected: " + scratchPath + "\n"},
      {"proposed file with scratch", LandingMode::LandProposedFile, 1, true, "",
       {"hs-reconcile-submit", "src/Greeting.hs", scratchPath, message}, "hs-reconcile-submit: ok\n", limit},
      {"proposed file with scratch, then a clean build", LandingMode::LandProposedFile, 2, true, "",
       {"hs-reconcile-submit", "src/Greeting.hs", scratchPath, message}, "build: clean\nmemory-writeback: none\n", ""},
      {"auto with scratch", LandingMode::LandAuto, 1, true, "",
       {"hs-reconcile-submit", "src/Greeting.hs", scratchPath, message, "auto: scratch proposal"},
       "hs-reconcile-submit: ok\n", limit},
      {"diff-apply, scratch and an ambiguous reply", LandingMode::LandDiffApply, 1, true, ambiguous,
       {"hs-reconcile-submit", "src/Greeting.hs", scratchPath, message, "auto: ambiguous proposal"},
       "hs-reconcile-submit: ok\n", limit},
      {"diff-json, scratch and a diff", LandingMode::LandDiffJson, 1, true, diff,
       {"hs-json-diff-submit", "<file>", message}, "build: clean\nmemory-writeback: compile-confirmed\n", ""},
      {"diff-apply and a diff", LandingMode::LandDiffApply, 1, false, diff, {"hs-json-diff-apply", "<file>"},
       "build: clean\nmemory-writeback: compile-confirmed\n", ""},
      {"auto and an ambiguous reply", LandingMode::LandAuto, 1, false, ambiguous,
       {"hs-json-diff-submit", "<file>", message}, "hs-json-diff-submit: refused: invalid JSON", ""},
      {"full file in diff-json", LandingMode::LandDiffJson, 1, false, fullFile, {},
       "effect: full-file proposal rejected in diff-json mode\n", hint},
      {"full file in diff-apply", LandingMode::LandDiffApply, 1, true, fullFile, {},
       "effect: full-file proposal rejected in diff-json mode\n", hint},
      {"full file in auto", LandingMode::LandAuto, 1, false, fullFile,
       {"hs-reconcile-submit", "src/Greeting.hs", "<file>", message, "auto: full-file proposal"},
       "build: clean\nmemory-writeback: compile-confirmed\n", ""},
      {"shielding with a valid diff", LandingMode::LandDiffJson, 1, false, shieldingDiff, {},
       "effect: import/export shielding rejected; use open imports and module Name where\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(world_.callLog());
    // An earlier case may have repaired the project or left a scratch file in it, and either would
    // change the next outcome.
    fs::remove_all(repo());
    fs::copy(fixturePath("broken-project"), repo(), fs::copy_options::recursive);
    if (c.scratch) world_.write("proj/.frobbit-scratch/src/Greeting.hs", kFixedGreeting);
    if (!c.reply.empty()) world_.queueReply("pallex", pallexReply(c.reply));
    world_.queueReply("scripted", "memory-write-repair: ok\n");
    FrobbitConfig config = this->config(c.maxAttempts);
    config.gcLandingMode = c.mode;
    const auto report = frobbit::runFrobbitLoop(config);
    std::vector<std::string> verbs, landing;
    std::string proposalFile;
    for (const auto& call : callsOf("veyrin")) {
      verbs.push_back(call[4]);
      // Landing verbs start with "hs-", which leaves out the build and `read-hs`. If a run lands
      // more than once, the last landing is kept.
      if (!call[4].starts_with("hs-")) continue;
      landing.assign(call.begin() + 4, call.end());
      for (auto& operand : landing)
        if (operand.starts_with((world_.root() / "tmp").string())) proposalFile = std::exchange(operand, "<file>");
    }
    EXPECT_EQ(callsOf("pallex").size(), c.reply.empty() ? 0u : 1u);
    // The source is read exactly when Pallex is asked; a scratch file landed directly needs
    // neither step.
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "read-hs"), c.reply.empty() ? 0 : 1);
    EXPECT_EQ(landing, c.landing);
    const auto lastBlock = report.grTranscript.rfind("\nveyrin-effect:\n");
    ASSERT_NE(lastBlock, std::string::npos);
    // Skips the heading, which is 16 characters long with its two line feeds.
    const std::string tail = report.grTranscript.substr(lastBlock + 16);
    EXPECT_TRUE(tail.starts_with(c.effect)) << tail;
    // The block and the line joining it to what follows leave an empty line. With an empty
    // `after`, this checks that the block is the last entry.
    EXPECT_TRUE(report.grTranscript.ends_with("\n\n" + c.after)) << report.grTranscript;
    // One side is made a std::string so that the texts are compared and not the pointers.
    if (c.name == std::string("diff-apply, scratch and an ambiguous reply")) {
      // When the scratch file takes over, the transcript shows its path and no source evidence,
      // and the unused reply is left out.
      EXPECT_EQ(report.grTranscript.find(ambiguous), std::string::npos);
      EXPECT_NE(report.grTranscript.find("source-evidence:\n\npallex-proposal:\nscratch: " + scratchPath + "\n"),
                std::string::npos);
    }
    if (c.name == std::string("full file in auto")) {
      // Veyrin got the extracted text; the block and the pending change keep the whole reply.
      EXPECT_EQ(world_.read("proj/src/Greeting.hs"), "\n" + std::string(kFixedGreeting));
      EXPECT_NE(report.grTranscript.find("pallex-proposal:\n" + fullFile), std::string::npos);
      ASSERT_EQ(callsOf("scripted").size(), 1u);
      EXPECT_EQ(callsOf("scripted")[0].back(), fullFile);
      EXPECT_TRUE(fs::path(proposalFile).filename().string().starts_with("frobbit-proposed-"));
    }
    EXPECT_TRUE(leftoverProposalFiles(world_).empty());
    // Leave no queued reply behind for the next case.
    fs::remove_all(world_.standinWorld() / "pallex");
    fs::remove_all(world_.standinWorld() / "scripted");
  }
}

TEST_F(LoopWorld, AnErrorLeavingTheRunRemovesItsProposalFiles) {
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  FrobbitConfig c = config(3);
  // The throw comes when attempt 2 is about to start, after the diff has landed and while its file
  // is still held for the confirming build. The three calls below are the build, the read and the
  // landing.
  c.gcBeforeAttempt = [](std::int64_t n) -> Result<void> {
    if (n == 2) throw std::runtime_error("the wallet store is gone");
    return success();
  };
  EXPECT_THROW(frobbit::runFrobbitLoop(c), std::runtime_error);
  EXPECT_EQ(callsOf("veyrin").size(), 3u);
  // The proposal file has to go while the exception passes through, not only on a normal return.
  EXPECT_TRUE(leftoverProposalFiles(world_).empty());
}

TEST_F(LoopWorld, TemporaryProposalFiles) {
  std::string outerPath, innerPath;
  // The nested call shows that files of both kinds can exist at once and that the inner result
  // comes back through both. The text is written as given, with no line feed added, and only the
  // owner may read or write the file.
  const int result = frobbit::withTempFile("a\nb", [&](const std::string& outer) {
    outerPath = outer;
    EXPECT_EQ(world_.read(fs::path(outer).lexically_relative(world_.root())), "a\nb");
    EXPECT_EQ(fs::status(outer).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    return frobbit::withDiffFile("", [&](const std::string& inner) {
      innerPath = inner;
      EXPECT_TRUE(fs::exists(outer));
      return 7;
    });
  });
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(fs::path(outerPath).filename().string().starts_with("frobbit-proposed-"));
  EXPECT_TRUE(fs::path(innerPath).filename().string().starts_with("frobbit-unified-diff-"));
  EXPECT_EQ(fs::path(outerPath).parent_path(), world_.root() / "tmp");
  // An action that removes its own file keeps its result.
  EXPECT_EQ(frobbit::withTempFile("x", [](const std::string& path) {
              fs::remove(path);
              return std::string("kept");
            }),
            "kept");
  // A failing action passes its error on, and the file goes all the same.
  EXPECT_THROW(frobbit::withDiffFile("x", [](const std::string&) -> int { throw std::runtime_error("landing"); }),
               std::runtime_error);
  EXPECT_TRUE(leftoverProposalFiles(world_).empty());
  // Without a temporary folder nothing is made and the action does not run.
  fs::remove_all(world_.root() / "tmp");
  bool ran = false;
  // Creating the file fails before the action is called, so an action may rely on its path being
  // there when it starts.
  EXPECT_THROW(frobbit::withTempFile("x", [&](const std::string&) { return ran = true; }), std::runtime_error);
  EXPECT_FALSE(ran);
  // The folder removed above is put back before the fixture is torn down.
  fs::create_directories(world_.root() / "tmp");
}

TEST(CompileLoopVerbs, DiffLandingArgsFollowTheMode) {
  FrobbitConfig c;
  // All modes but diff-apply submit the diff together with a message that carries the attempt
  // number. The apply verb takes the file alone, so the number 3 doesn't show in its arguments.
  for (const auto mode : {frobbit::LandingMode::LandDiffJson, frobbit::LandingMode::LandProposedFile,
                          frobbit::LandingMode::LandAuto}) {
    c.gcLandingMode = mode;
    EXPECT_EQ(frobbit::diffLandingArgs(c, "/tmp/d", 3),
              (std::vector<std::string>{"hs-json-diff-submit", "/tmp/d", "frobbit compile repair attempt 3"}));
  }
  c.gcLandingMode = frobbit::LandingMode::LandDiffApply;
  EXPECT_EQ(frobbit::diffLandingArgs(c, "/tmp/d", 3), (std::vector<std::string>{"hs-json-diff-apply", "/tmp/d"}));
}

}  // namespace
}  // namespace corvane::e2e
