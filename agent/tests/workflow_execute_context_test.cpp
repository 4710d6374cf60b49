/*
 * Checks the prompt built for one workflow stage and the reading of compiler transcripts. The
 * prompt tests cover which stages are listed and in what order, which dependency results are
 * admitted, and where the cadence packet and the retry block stand. The transcript tests cover the
 * counters for attempts and provider calls, and the filter that keeps marked lines and cuts them
 * to 2400 code points. Stages are built in memory, and one complete prompt is compared with a
 * golden file.
 */
#include "frobbits/workflow/execute/context.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corvane/core/utf8.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using SS = StageState;
using Lines = std::vector<std::string>;

AccelerateWorkflow programWorkflow() {
  AccelerateWorkflow w;
  w.workflowId = "workflow-program-7-42";
  w.workflowSourceKind = "workboard-program";
  w.workflowSourceId = "program-7";
  w.workflowFirmId = "firm-north";
  w.workflowManager = "lead-agent";
  w.workflowPlanVersion = 1;
  return w;
}

// Fields not set here stay empty, which is why dependency lines below show "revision=" and
// "evidence=" with nothing after them.
WorkflowStage stage(std::string id, std::int64_t order, SS state, std::string objective = "obj") {
  WorkflowStage s;
  s.stageId = std::move(id);
  s.stageOrder = order;
  s.stageState = state;
  s.stageObjective = std::move(objective);
  return s;
}

// The second stage depends on the first and takes its result revision, rev-3, as input. These
// values appear in the golden text, so the two have to change together.
std::vector<WorkflowStage> programStages() {
  auto first = stage("workflow-program-7-42-v1-stage-1", 1, SS::StageVerified, "add the settings type");
  first.stageResultRevision = "rev-3";
  first.stageEvidenceRef = "ev-9";
  auto second = stage("workflow-program-7-42-v1-stage-2", 2, SS::StageRunning, "parse the settings file");
  second.stageRepositoryScope = "src/";
  second.stageExpectedOutput = "one governed diff";
  second.stageVerification = "the build succeeds";
  second.stageInputRevision = "rev-3";
  second.stageDependencies = {first.stageId};
  return {first, second};
}

// A file that cannot be opened yields an empty string, not an error, so the caller has to check
// for that. Binary mode keeps line ends as stored.
std::string golden(const std::string& name) {
  std::ifstream in(fs::path(CORVANE_AGENT_TESTS_DIR) / "golden" / name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

const std::string kRules =
    "Only verified dependency results are trusted. Failed proposals are excluded.\n"
    "Return one governed JSON unified diff for this bounded stage.\n";

TEST(StagePrompt, WorkedProgrammeStageMatchesTheGoldenText) {
  const auto stages = programStages();
  const std::string expected = golden("stage-prompt-program-7-42.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(buildStageContext(programWorkflow(), stages, stages[1]), expected);
  EXPECT_EQ(buildStageContextWithCadence(programWorkflow(), stages, stages[1], ""), expected);
}

TEST(StagePrompt, CadencePacketOnlyWhenNotBlank) {
  const auto stages = programStages();
  const std::string base = buildStageContext(programWorkflow(), stages, stages[1]);
  struct Case {
    std::string packet;
    std::string tail;  // what follows the base prompt
  };
  // Line feeds followed by spaces count as blank, but a space before a line feed does not, nor
  // does a tab. A packet that is kept goes in unchanged between two line feeds, so " \n" adds "\n
  // \n\n".
  const std::vector<Case> cases = {
      {"", ""},
      {"\n\n", ""},
      {"\n  ", ""},
      {" \n", "\n \n\n"},
      {"=== accelerator cadence packet ===\nslot: 1\n", "\n=== accelerator cadence packet ===\nslot: 1\n\n"},
      {"\t", "\n\t\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(buildStageContextWithCadence(programWorkflow(), stages, stages[1], c.packet), base + c.tail)
        << "packet [" << c.packet << "]";
}

TEST(StagePrompt, AcceptedStagesAndDependencies) {
  auto current = stage("cur", 5, SS::StageRunning);
  // Only two of these four are printed: landed is not in the verified state, and ghost names no
  // stage. The result follows stage order, early before late, and not the order given here.
  current.stageDependencies = {"late", "early", "landed", "ghost"};
  auto late = stage("late", 3, SS::StageVerified, "late work");
  auto early = stage("early", 1, SS::StageVerified, "early work");
  auto landed = stage("landed", 2, SS::StageLanded);
  auto tie = stage("tie", 1, SS::StageBlocked, "tied");
  auto gone = stage("gone", 0, SS::StageSuperseded);
  // The input is out of order on purpose. The superseded stage would come first with order 0 but
  // is dropped, while blocked and landed stages stay in the list.
  const std::vector<WorkflowStage> stages = {current, late, early, landed, tie, gone};

  Lines ids;
  for (const auto& s : activeStages(stages)) ids.push_back(s.stageId);
  EXPECT_EQ(ids, (Lines{"early", "tie", "landed", "late", "cur"}));
  EXPECT_EQ(dependencyContext(stages, current),
            (Lines{"  early revision= evidence= objective=early work", "  late revision= evidence= objective=late work"}));

  // "none" covers both a stage without dependencies and one whose dependencies are not found.
  EXPECT_EQ(dependencyContext(stages, stage("x", 1, SS::StageRunning)), Lines{"  none"});
  EXPECT_EQ(dependencyContext({}, current), Lines{"  none"});

  // Nothing accepted: the dependency heading follows the stage heading directly.
  const std::string prompt = buildStageContext(programWorkflow(), {gone}, current);
  EXPECT_NE(prompt.find("Accepted workflow stages:\nVerified dependency results:\n  none\n" + kRules), std::string::npos)
      << prompt;
}

TEST(StagePrompt, RetryBlockStandsBeforeTheRules) {
  auto s = stage("s", 1, SS::StageRunning);
  EXPECT_TRUE(retryContext(s).empty());
  // The context already ends in a line feed and the prompt adds another, so an empty line
  // separates the block from the rules.
  s.stageFailureContext = "skein:cabal:error x\nterminal: limit\n";
  EXPECT_EQ(retryContext(s), (Lines{std::string(kRetryHeading), s.stageFailureContext}));
  const std::string prompt = buildStageContext(programWorkflow(), {s}, s);
  EXPECT_NE(prompt.find("  none\nCompiler evidence from the prior stage attempt:\nskein:cabal:error x\nterminal: limit\n\n" +
                        kRules),
            std::string::npos)
      << prompt;
}

TEST(CompilerEvidence, NumberAfterReadsOnlyAWholeDecimal) {
  struct Case {
    std::string line;
    std::optional<std::int64_t> value;
  };
  // Stricter than readWorkflowInt: hexadecimal, brackets and a gap after the minus are refused.
  // Spaces may precede the label but a tab may not, and nothing may follow the digits, not even a
  // carriage return. Overflow still wraps, so 2^64 + 1 reads as 1.
  const std::vector<Case> cases = {
      {"provider-calls: 7", 7},
      {"   provider-calls:   12", 12},
      {"provider-calls:5", 5},
      {"provider-calls: -2", -2},
      {"provider-calls: 18446744073709551617", 1},
      {"provider-calls:", std::nullopt},
      {"provider-calls: ", std::nullopt},
      {"provider-calls: 7 ", std::nullopt},
      {"provider-calls: 7\r", std::nullopt},
      {"provider-calls: 7 calls", std::nullopt},
      {"\tprovider-calls: 7", std::nullopt},
      {"x provider-calls: 7", std::nullopt},
      {"PROVIDER-CALLS: 7", std::nullopt},
      {"provider-calls: - 2", std::nullopt},
      {"provider-calls: 0x10", std::nullopt},
      {"provider-calls: (3)", std::nullopt},
      {"provider-calls: +3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(numberAfter("provider-calls:", c.line), c.value) << c.line;
}

TEST(CompilerEvidence, AttemptsAndProviderCalls) {
  // Lines are counted and their numbers ignored, so a bare "attempt:" counts as one. The label
  // must stand first after any spaces, which rules out "attempts:", "compile-attempt:" and a tab
  // indent.
  EXPECT_EQ(compileAttemptsFromTranscript("attempt: 1\nattempt: 2\n  attempt: 3\nbuild-evidence:\n"), 3);
  EXPECT_EQ(compileAttemptsFromTranscript("attempt:"), 1);
  EXPECT_EQ(compileAttemptsFromTranscript("attempts: 2\ncompile-attempt: 1\n\tattempt: 1\n"), 0);
  EXPECT_EQ(providerCallsFromTranscript("provider-calls: 3\nother\n  provider-calls: 4\n"), 7);
  EXPECT_EQ(providerCallsFromTranscript(""), 0);
  // An unreadable count adds nothing, but a negative one is summed like any other: 0 - 1 = -1.
  EXPECT_EQ(providerCallsFromTranscript("provider-calls: many\nprovider-calls: -1\n"), -1);
  // The sum wraps past the 64-bit maximum and raises no error.
  EXPECT_EQ(providerCallsFromTranscript("provider-calls: 9223372036854775807\nprovider-calls: 1\n"),
            std::numeric_limits<std::int64_t>::min());
}

TEST(CompilerEvidence, FailureContextKeepsMarkedLinesAndIsCut) {
  // With no marked line the result is empty, and retryContext adds no block for an empty context.
  EXPECT_EQ(compilerFailureContext("plain\nnothing here\n"), "");
  // A marker may stand anywhere in a line and the whole line is kept. Each kept line gets a line
  // feed, even the last one, which had none.
  EXPECT_EQ(compilerFailureContext("plain\nsee skein:cabal:error now\nother\nterminal: attempt limit reached"),
            "see skein:cabal:error now\nterminal: attempt limit reached\n");
  EXPECT_EQ(compilerFailureContext("SKEIN:CABAL:ERROR\nHS-JSON-DIFF\n"), "");
  // Kept lines retain their order, repeats and carriage returns.
  EXPECT_EQ(compilerFailureContext("hs-json-diff-apply: no\r\nshielding rejected\nx skein:cabal:failed\n"
                                   "skein:cabal:err-cont\nskein:cabal:err-cont\n"),
            "hs-json-diff-apply: no\r\nshielding rejected\nx skein:cabal:failed\nskein:cabal:err-cont\n"
            "skein:cabal:err-cont\n");

  const std::string exact(2400, 'a');
  EXPECT_EQ(shortenContext(exact), exact);
  // Exactly 2400 characters pass untouched; one more brings the cut, and the 15 characters of the
  // suffix make 2400 + 15 = 2415.
  const std::string cut = shortenContext(exact + "b");
  EXPECT_EQ(cut.size(), 2415u);
  EXPECT_EQ(cut, exact + " ...<truncated>");
  // Code points, not bytes: 2400 two-byte characters stay whole.
  std::string wide;
  // 4800 bytes in all, so a limit counted in bytes would cut this text.
  for (int i = 0; i < 2400; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(shortenContext(wide), wide);
  EXPECT_EQ(corvane::utf8::count(shortenContext(wide + "\n")), 2415u);
  // A long evidence line is cut inside the kept text, so no final line feed remains.
  const std::string longLine = "terminal: " + std::string(2500, 'z');
  // The line has 10 + 2500 = 2510 characters, so the cut at 2400 falls among the z's and its line
  // feed is lost.
  const std::string shortened = compilerFailureContext(longLine + "\n");
  EXPECT_EQ(shortened, longLine.substr(0, 2400) + " ...<truncated>");
}

}  // namespace
}  // namespace frobbits::workflow
