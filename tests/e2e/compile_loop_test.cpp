// The compile-repair loop, run in this process against the stand-in Veyrin (fixture build), the
// resolver and the scripted program in the place of the frobbits one.
#include "frobbit/compile_loop.hpp"
#include "frobbit/verify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "corvane/core/files.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbit::FrobbitConfig;
using frobbit::FrobbitReport;
using frobbit::Transcript;

const char* const kFixedGreeting =
    "module Greeting where\n\nsalutation :: String\nsalutation = \"Hello\"\n\ngreet :: String -> String\n"
    "greet name = salutation ++ \", \" ++ name ++ \"!\"\n";
const char* const kFailedBuild = "src/Greeting.hs:7:14: error:\n    Variable not in scope: salutaton :: [Char]\n";

// The call log writes tabs and line ends inside an argument as \t, \n and \r.
std::string unescapeLogged(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size() && std::string_view("tnr").find(field[i + 1]) != std::string_view::npos) {
      out += field[i + 1] == 't' ? '\t' : field[i + 1] == 'n' ? '\n' : '\r';
      ++i;
    } else {
      out += field[i];
    }
  }
  return out;
}

// A world holding a copy of the broken fixture project at <world>/proj, built by the fixture
// rules, with Veyrin, Pallex and the frobbits program mapped for the resolver.
class LoopWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()},
                        {"authority", (world_.standinWorld() / "programs.map").string()},
                        {"consumer", "corvane-agent"},
                        {"pallex-authority", (world_.standinWorld() / "programs.map").string()}});
    world_.mapProgram("veyrin", veyrin());
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    world_.mapProgram("frobbits", (world_.standins() / "scripted").string());
    fs::copy(fixturePath("broken-project"), repo(), fs::copy_options::recursive);
    world_.write("standin-world/veyrin/builder", "fixture\n");
    world_.write("standin-world/veyrin/build-rules.tsv", files::readText(fixturePath("broken-project-build-rules.tsv")).value());
    in_ = std::make_unique<InWorld>(world_);
  }
  void TearDown() override { in_.reset(); }

  std::string veyrin() const { return (world_.standins() / "veyrin").string(); }
  fs::path repo() const { return world_.root() / "proj"; }
  void repair() const { world_.write("proj/src/Greeting.hs", kFixedGreeting); }

  FrobbitConfig config(std::int64_t maxAttempts) const {
    FrobbitConfig c;
    c.gcVeyrinConfig = "veyrin.config";
    c.gcRepository = repo().string();
    c.gcMaxAttempts = maxAttempts;
    return c;
  }

  // The argument vectors one program received, without the program's name.
  std::vector<std::vector<std::string>> callsOf(const std::string& program) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& line : world_.calls()) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      while (true) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (fields.front() != program) continue;
      for (auto& f : fields) f = unescapeLogged(f);
      fields.erase(fields.begin());
      out.push_back(std::move(fields));
    }
    return out;
  }
  std::size_t buildsRun() const {
    std::size_t n = 0;
    for (const auto& call : callsOf("veyrin"))
      if (std::find(call.begin(), call.end(), "vaziroz") != call.end()) ++n;
    return n;
  }

  World world_;
  std::unique_ptr<InWorld> in_;
};

TEST_F(LoopWorld, AnAlreadyCleanProjectGivesOneEntry) {
  repair();
  const FrobbitReport report = frobbit::runFrobbitLoop(config(3));
  const std::string build =
      "[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n[2 of 2] Compiling Main ( src/Main.hs, nothing )\n";
  EXPECT_TRUE(report.grSucceeded);
  EXPECT_EQ(report.grRepairCount, 0);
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
  for (const std::int64_t limit : {0, -1}) {
    int hookCalls = 0;
    FrobbitConfig c = config(limit);
    c.gcBeforeAttempt = [&](std::int64_t) -> Result<void> {
      ++hookCalls;
      return success();
    };
    const auto report = frobbit::runFrobbitLoop(c);
    EXPECT_FALSE(report.grSucceeded);
    EXPECT_EQ(report.grTranscript, "terminal: attempt limit reached\n");
    EXPECT_EQ(hookCalls, 0);
  }
  EXPECT_TRUE(callsOf("veyrin").empty());
}

TEST_F(LoopWorld, AnUnresolvableVeyrinEndsAtOnce) {
  world_.write("standin-world/programs.map", "pallex=" + (world_.standins() / "pallex").string() + "\n");
  int hookCalls = 0;
  FrobbitConfig c = config(3);
  c.gcBeforeAttempt = [&](std::int64_t) -> Result<void> {
    ++hookCalls;
    return success();
  };
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(report.grTranscript,
            "frobbit: Veyrin unavailable\nresolve-program-path failed for veyrin: resolver: no program named veyrin\n");
  EXPECT_EQ(hookCalls, 0);
}

TEST_F(LoopWorld, AHookRefusalStopsBeforeTheBuild) {
  FrobbitConfig c = config(3);
  c.gcBeforeAttempt = [](std::int64_t) -> Result<void> { return fail("wallet: insufficient funds"); };
  const auto report = frobbit::runFrobbitLoop(c);
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(report.grTranscript, "terminal: compile attempt spend blocked\nwallet: insufficient funds\n");
  EXPECT_EQ(buildsRun(), 0u);
}

// A landing of attempt 1 handed to the loop, and what the attempts after it make of it.
TEST_F(LoopWorld, AfterLandingScenarios) {
  const struct {
    const char* name;
    std::int64_t maxAttempts;
    bool repaired;                 // the project builds clean after the landing
    bool exitedZero;
    const char* landingOutput;
    int refuseHookAt;              // 0: the hook never refuses
    const char* writeBackReply;    // what the frobbits program answers, when it is asked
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
    fs::remove(world_.callLog());
    fs::remove_all(repo());
    fs::copy(fixturePath("broken-project"), repo(), fs::copy_options::recursive);
    if (c.repaired) repair();
    if (*c.writeBackReply) world_.queueReply("scripted", c.writeBackReply, c.writeBackCode);
    int hookCalls = 0;
    FrobbitConfig config = this->config(c.maxAttempts);
    config.gcBeforeAttempt = [&](std::int64_t n) -> Result<void> {
      ++hookCalls;
      if (n == c.refuseHookAt) return fail("no funds for attempt " + std::to_string(n));
      return success();
    };
    frobbit::FrobbitLoop loop(config);
    const auto report =
        loop.afterLanding(veyrin(), 1, {}, kFailedBuild, "source", "proposal", c.exitedZero, c.landingOutput);
    EXPECT_EQ(report.grSucceeded, c.succeeded);
    EXPECT_EQ(report.grRepairCount, c.repairCount);
    EXPECT_TRUE(report.grTranscript.ends_with(std::string(c.lastEntryEnd) + "\n")) << report.grTranscript;
    EXPECT_TRUE(report.grTranscript.starts_with("attempt: 1\nbuild-evidence:\n" + std::string(kFailedBuild)));
    EXPECT_EQ(report.grTranscript.find("terminal: attempt limit reached"), std::string::npos);
    EXPECT_EQ(hookCalls, c.hookCalls);
    const auto writes = callsOf("scripted");
    ASSERT_EQ(writes.size(), c.writesBack ? 1u : 0u);
    if (c.writesBack) {
      EXPECT_EQ(writes[0], (std::vector<std::string>{"memory-write-repair", "src/Greeting.hs:7:14: error:",
                                                     "compile-confirmed", "frobbit-loop-attempt-1",
                                                     std::string(kFailedBuild) + "\nSOURCE:\nsource", "proposal"}));
    }
  }
}

TEST_F(LoopWorld, RunnerOptionsAndStreams) {
  FrobbitConfig c = config(1);
  c.gcVeyrinAuthority = "";
  c.gcVeyrinTarget = "";
  c.gcRepository = "";
  c.gcBrannockAgent = "";
  c.gcVeyrinConfig = "my veyrin.config";
  world_.queueReply("veyrin/vaziroz", "", 0, "only on standard error\n");
  auto [ok, output] = frobbit::runVeyrin(veyrin(), c, {"vaziroz", "a b"});
  EXPECT_TRUE(ok);
  EXPECT_EQ(output, "only on standard error\n");
  c.gcBrannockAgent = "brannock";
  c.gcVeyrinAuthority = std::nullopt;
  c.gcRepository = repo().string();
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
  EXPECT_THROW(frobbit::runVeyrin((world_.root() / "no-such-program").string(), c, {"vaziroz"}), std::runtime_error);
}

std::vector<std::string> entriesOf(const std::string& transcript) {
  // Single-line entries and attempt blocks: an attempt block starts with "attempt: ".
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    if (transcript.compare(start, 9, "attempt: ") == 0) end = transcript.find("\nveyrin-effect:\n", start);
    if (transcript.compare(start, 9, "attempt: ") == 0) {
      // The block runs to the empty line its own final line feed and the joining one leave.
      end = transcript.find("\n\n", end + 16);
      entries.push_back(transcript.substr(start, end + 1 - start));
      start = end + 2;
    } else {
      entries.push_back(transcript.substr(start, end - start));
      start = end + 1;
    }
  }
  return entries;
}

TEST_F(LoopWorld, DriftWithoutScratchProposalsEndsWithTheHints) {
  world_.write("standin-world/veyrin/drift", "phase 2: installer blocked by policy\n");
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_FALSE(report.grSucceeded);
  const auto entries = entriesOf(report.grTranscript);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].ends_with("veyrin-effect:\neffect: codebase drift without .frobbit-scratch proposal\n"));
  EXPECT_EQ(entries[1], "hint: place corrected file at .frobbit-scratch/<repo-relative.hs> then rerun");
  EXPECT_EQ(entries[2], "hint: or use veyrin hs-reconcile-submit <path.hs> <proposed-file>");
  for (const auto& call : callsOf("veyrin")) EXPECT_EQ(call.back(), "--install-only");
}

TEST_F(LoopWorld, DriftReconcileScenarios) {
  const std::string drift = "codebase-safety: drift\n";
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
    fs::remove_all(repo() / ".frobbit-scratch");
    for (const auto& target : c.targets) world_.write("proj/.frobbit-scratch/" + target, kFixedGreeting);
    for (const auto& [out, code] : c.builds) world_.queueReply("veyrin/vaziroz", out, code);
    for (const auto& [out, code] : c.reconciles) world_.queueReply("veyrin/hs-reconcile-submit", out, code);
    const auto report = frobbit::runFrobbitLoop(config(c.maxAttempts));
    EXPECT_EQ(report.grSucceeded, c.succeeded);
    EXPECT_EQ(report.grRepairCount, c.repairCount);
    EXPECT_EQ(buildsRun(), c.buildsRun);
    EXPECT_TRUE(report.grTranscript.ends_with(std::string(c.ending) + "\n")) << report.grTranscript;
    std::vector<std::vector<std::string>> reconciles;
    for (const auto& call : callsOf("veyrin"))
      if (call[4] == "hs-reconcile-submit") reconciles.emplace_back(call.begin() + 4, call.end());
    ASSERT_EQ(reconciles.size(), c.reconciles.size());
    for (std::size_t i = 0; i < reconciles.size(); ++i) {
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
  world_.queueReply("veyrin/vaziroz", "Fingerprint changed\n", 1);
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_TRUE(report.grTranscript.ends_with("veyrin-effect:\neffect: no .hs compiler location; returned\n\n"));
}

TEST_F(LoopWorld, ADriftAfterAnAcceptedLandingWritesNothingBack) {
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
  for (const auto& call : callsOf("veyrin")) EXPECT_EQ(call, (std::vector<std::string>{"--config", "v.config", "vaziroz"}));
  fs::remove(world_.root() / "frobbit.config");
  fs::remove(world_.callLog());
  const auto [passed, report] = frobbit::runFrobbitVerification(c);
  EXPECT_FALSE(passed);
  EXPECT_EQ(report, "frobbit-verification: Veyrin unavailable\nfrobbit.config not found near executable or working directory");
  EXPECT_TRUE(world_.calls().empty());
}

TEST(CompileLoopVerbs, DiffLandingArgsFollowTheMode) {
  FrobbitConfig c;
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
