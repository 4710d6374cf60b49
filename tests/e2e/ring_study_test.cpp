// Ring studies against the stand-ins: the challenge, seed and drill runs in this process, and
// `academy-ring-study` and `ring-study-results` as commands.
#include <gtest/gtest.h>

#include <regex>

#include "corvane/core/clock.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/fixtures.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "call_log.hpp"
#include "drill_world.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

namespace academy = frobbits::academy;
using frobbits::FrobbitOperator;

// Telemetry without a provider-calls line. A reply that ends with it does not count as live, even
// though it carries an artifact.
const std::string kTelemetry = "quarn-route: q1\nverdict-escape: 0\n";
// Must equal the program's own error text, as the refusal test compares the whole output.
const std::string kNoConfig = "frobbit.config not found near executable or working directory";

// The provider-calls line is what makes a reply count as live. liveReply("x", 3) gives the
// artifact x, the route, provider-calls: 3 and the escape line.
std::string liveReply(const std::string& artifact, int calls) {
  return "artifact: " + artifact + "\nquarn-route: q1\nprovider-calls: " + std::to_string(calls) +
         "\nverdict-escape: 0\n";
}
// Writes one line per score, taking the names in order and starting over after the fifth: {7, 8}
// gives correctness 7 and completeness 8, with no line feed at the end. An empty list gives a
// sentence without any DIMENSION line, which stands for an assessor that scored nothing.
std::string dimensions(const std::vector<int>& scores) {
  static const char* names[] = {"correctness", "completeness", "scope", "verification", "insight"};
  std::string text;
  for (std::size_t i = 0; i < scores.size(); ++i)
    text += std::string(i ? "\n" : "") + "DIMENSION " + names[i % 5] + ": " + std::to_string(scores[i]);
  return text.empty() ? "no scores given" : text;
}

// Built by hand, so that the runs in this process need no roster.
FrobbitOperator nib() { return {"nib", frobbits::Rank::Frobbit, 10, {"parsing"}, {"ghc"}, 50, 0, 0, "careful"}; }

class RingStudyRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  std::vector<std::string> pallex() const { return world_.callsOf("pallex"); }
  World world_;
};

TEST_F(RingStudyRuns, ChallengeScoresComeFromTheAssessor) {
  struct Case {
    std::vector<int> scores;
    std::int64_t score;
    bool passed;
  };
  const auto& challenge = frobbits::allChallenges().front();
  // The score is ten times the mean of the scores given, so {7, 7, 8} makes 73 and {7, 8} makes
  // 75; the pass mark lies above 73 and no higher than 75. Scores are first held within 1 to 10:
  // {14, 0} counts as 10 and 1, and gives 55 instead of 70. No scores at all give 0.
  for (const auto& c : std::vector<Case>{{{8, 7, 9, 6, 10}, 80, true}, {{7, 7, 8}, 73, false}, {{7, 8}, 75, true},
                                         {{14, 0}, 55, false}, {{}, 0, false}}) {
    // A second provider-calls line follows the first. The count must come from the first, 3, while
    // the gearbox list keeps both.
    world_.queueReply("pallex", liveReply("the answer", 3) + "provider-calls: 5\n");
    // The second reply goes to the assessor; its 2 calls are counted apart from the operator's 3.
    world_.queueReply("pallex", liveReply(dimensions(c.scores), 2));
    InWorld in(world_);
    const auto o = academy::runChallengeStudy(nib(), challenge, 2, 5, 3);
    SCOPED_TRACE(dimensions(c.scores));
    EXPECT_EQ(o.studyScore, c.score);
    EXPECT_EQ(o.studyPassed, c.passed);
    EXPECT_EQ(o.studyAssessmentMode, "soft-assessed");
    EXPECT_EQ(o.studyProviderCalls, 3);
    EXPECT_EQ(o.studyAssessorCalls, 2);
    // The parsed artifacts end with their line feed.
    EXPECT_EQ(o.studyTranscript, "the answer\n\nASSESSMENT:\n" + dimensions(c.scores) + "\n\n");
    // Holds the operator's telemetry in reply order and nothing of the assessor's, whose
    // provider-calls: 2 would show here.
    EXPECT_EQ(o.studyGearbox, (std::vector<std::string>{"quarn-route: q1", "provider-calls: 3", "verdict-escape: 0",
                                                        "provider-calls: 5"}));
  }
  const auto calls = pallex();
  // Five cases with two calls each. The log is in call order, so the first two entries are the
  // operator's and the assessor's of the first case.
  ASSERT_EQ(calls.size(), 10u);
  // The operator's call carries the run's own depth 2 and iteration maximum 5, with the agent's
  // charge and the challenge prompt as its last two columns.
  EXPECT_EQ(calls[0], "deep-submit-job-config\t2\tmirelant-chat/1\traw/1\tnonempty/1\t5\t" +
                          logged(frobbits::workboard::agentIntelligenceCharge(nib())) + "\t" +
                          logged(challenge.challengePrompt));
  // The assessor is asked with depth 1 and maximum 2, not with the run's settings, and gets the
  // submission along with its closing line feed.
  EXPECT_EQ(calls[1], "deep-submit-job-config\t1\tmirelant-chat/1\tquality-rubric/1\tquality-scores/1\t2\t"
                      "Independent fixed assessor. Dimensions: correctness completeness scope verification insight\t" +
                          logged("CHALLENGE:\n" + challenge.challengePrompt + "\nSUBMISSION:\nthe answer\n\n"));
}

TEST_F(RingStudyRuns, ChallengeFailuresMakeNoAssessorCall) {
  const auto& challenge = frobbits::allChallenges().front();
  // A failing exit code; the error text must reach the transcript.
  world_.queueReply("pallex", "", 1, "model down\n");
  {
    InWorld in(world_);
    const auto o = academy::runChallengeStudy(nib(), challenge, 1, 4, 2);
    EXPECT_EQ(o.studyAssessmentMode, "infrastructure-failed");
    EXPECT_NE(o.studyTranscript.find("model down"), std::string::npos) << o.studyTranscript;
    // A failed run still names its configuration, so its row can be placed in the study.
    EXPECT_EQ(std::tie(o.studyDepth, o.studyIterationMax, o.studyRepetition), std::make_tuple(1, 4, 2));
  }
  // The log grows through the whole test: one call here, two after the next block, so neither
  // failure went on to the assessor.
  EXPECT_EQ(pallex().size(), 1u);
  world_.queueReply("pallex", "artifact: offline fallback answer\n" + kTelemetry);  // no provider calls: not live
  {
    InWorld in(world_);
    const auto o = academy::runChallengeStudy(nib(), challenge, 1, 4, 2);
    EXPECT_EQ(o.studyAssessmentMode, "infrastructure-failed");
    EXPECT_TRUE(o.studyTranscript.starts_with("offline evidence rejected (deep)")) << o.studyTranscript;
  }
  EXPECT_EQ(pallex().size(), 2u);
  world_.queueReply("pallex", liveReply("the answer", 3));
  // The artifact has a readable score, yet it must not be used because the reply is not live.
  world_.queueReply("pallex", "artifact: DIMENSION scope: 9\n" + kTelemetry);  // the assessor is not live
  {
    InWorld in(world_);
    const auto o = academy::runChallengeStudy(nib(), challenge, 1, 4, 2);
    EXPECT_EQ(o.studyAssessmentMode, "infrastructure-failed");
    // The operator's answer reported 3 calls, but a run that ends as an infrastructure failure
    // counts none.
    EXPECT_EQ(o.studyProviderCalls, 0);
  }
}

TEST_F(RingStudyRuns, SeedRunsPassAtSeventy) {
  // A copy whose signals are replaced by known words, so the score can be worked out by hand.
  frobbits::SeedScenario scenario = frobbits::catalog::seedLevel2().front();
  scenario.scenarioExpectedSignals = {"alpha", "bravo", "charlie", "delta", "echo"};
  scenario.scenarioCoalescenceSignals = {"merged", "joined"};
  scenario.scenarioAntiSignals = {"forbidden"};
  // The %s is a plain marker, replaced as text below and not by a format function.
  const std::string report = "PHASE-INJECT: alpha bravo charlie\nINNER-REPORTS: r\nPHASE-COALESCE: %s\nFINAL: done";
  struct Case {
    std::string coalesce;
    std::int64_t score;
    bool passed;
  };
  // 20 structure + 40*3/5 + 30*hits/2 + 10 clean.
  for (const auto& c : std::vector<Case>{{"merged", 69, false}, {"nothing delta echo", 70, true}}) {
    std::string block = report;
    block.replace(block.find("%s"), 2, c.coalesce);
    // The sentence before PHASE-INJECT must be dropped: the transcript is expected to equal the
    // block alone.
    world_.queueReply("pallex", liveReply("Here is my report.\n" + block, 4));
    InWorld in(world_);
    const auto o = academy::runSeedStudy(nib(), scenario, 0, 2, 1);
    EXPECT_EQ(o.studyScore, c.score) << c.coalesce;
    EXPECT_EQ(o.studyPassed, c.passed);
    EXPECT_EQ(o.studyAssessmentMode, "structured-signals");
    EXPECT_EQ(o.studyTranscript, block);
    EXPECT_EQ(o.studyProviderCalls, 4);
    // Seeds are scored from the text itself, so one call per run is all the log shows.
    EXPECT_EQ(o.studyAssessorCalls, 0);
  }
  const auto calls = pallex();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "deep-submit-job-config\t0\tmirelant-chat/1\tseed-level-2/1\tseed-report/1\t2\t" +
                          logged(frobbits::workboard::agentIntelligenceCharge(nib())) + "\t" +
                          logged(scenario.scenarioPrompt));
}

TEST_F(RingStudyRuns, DispatchFindsSeedsAndChallenges) {
  // Both replies fail on purpose. What matters is which prompt was sent, and the two error texts
  // show which run took which reply.
  world_.queueReply("pallex", "", 1, "seed turn refused\n");
  world_.queueReply("pallex", "", 1, "challenge turn refused\n");
  InWorld in(world_);
  const auto seed = academy::runStudyTarget("S", nib(), "seed-03", {0, 1, 1});
  const auto challenge = academy::runStudyTarget("S", nib(), "code-hs-001", {0, 1, 1});
  EXPECT_NE(seed.studyTranscript.find("seed turn refused"), std::string::npos);
  EXPECT_NE(challenge.studyTranscript.find("challenge turn refused"), std::string::npos);
  const auto calls = pallex();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("\tseed-level-2/1\t"), std::string::npos);
  // seed-03 is the third scenario, at index 2.
  EXPECT_NE(calls[0].find(logged(frobbits::catalog::seedLevel2().at(2).scenarioPrompt)), std::string::npos);
  EXPECT_NE(calls[1].find("\traw/1\t"), std::string::npos);
}

TEST_F(RingStudyRuns, ADrillRunWithoutItsFixtureIsACompileConfirmedFailure) {
  // In this process no workspace runtime is found: the fixture cannot be built, which comes
  // back as a failed loop under the run's own fixture folder.
  InWorld in(world_);
  const char* oldHome = std::getenv("HOME");
  // The value is copied because the setenv below may invalidate the pointer from getenv. A null
  // pointer becomes an empty text here, and the restore tells the two apart by testing the
  // pointer.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", world_.home().c_str(), 1);
  const auto o = academy::runStudyTarget("S", nib(), "drill-hs-101", {0, 25, 10});
  // Puts HOME back for later tests in this process, and removes it again if it was not set before.
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  else ::unsetenv("HOME");
  EXPECT_EQ(o.studyAssessmentMode, "compile-confirmed");
  EXPECT_EQ(o.studyScore, 0);
  EXPECT_FALSE(o.studyPassed);
  EXPECT_NE(o.studyTranscript.find("fixture unavailable: "), std::string::npos) << o.studyTranscript;
  // The folder name comes from study, target, depth, iteration maximum and repetition, so
  // different runs do not share a fixture.
  EXPECT_TRUE(fs::exists(world_.home() / ".frobbits-evaluation/fixtures/runs" /
                         frobbits::shortRunName("S-drill-hs-101-d0-i25-r10") / "drill-hs-101"));
  // Without a fixture the loop ends before the model is asked for a repair.
  EXPECT_TRUE(pallex().empty());
}

// --- the commands ---

class RingStudyCommand : public RingStudyRuns {
 protected:
  // Runs the command as a program of its own; the arguments are agent, target, depths, iteration
  // maximums and repetitions.
  RunResult study(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"academy-ring-study"};
    all.insert(all.end(), args.begin(), args.end());
    return world_.run("corvane-agent", all);
  }
  // Reads the agent from the same roster the program uses, so that hashes computed here match the
  // printed ones. Throws if the name is not there, since no test could go on without it.
  FrobbitOperator wrench() const {
    InWorld in(world_);
    for (const auto& agent : frobbits::workboard::agentsIO().value())
      if (agent.operatorName == "wrench") return agent;
    throw std::runtime_error("no wrench");
  }
  std::string ledger() const { return world_.read(".frobbits-evaluation/ring-studies.tsv"); }
  std::vector<academy::RingStudyRow> rows() const {
    InWorld in(world_);
    return academy::readRingStudyRows().value();
  }
};

// Uses a World without configuration; the target x does not exist either, but the roster is asked
// for first.
TEST(RingStudyCommandRefusals, WithoutConfigurationTheRosterIsUnavailable) {
  World bare;
  const auto r = bare.run("corvane-agent", {"academy-ring-study", "wrench", "x", "0", "1", "1"});
  EXPECT_EQ(r.out, "academy-ring-study: agents unavailable\nerror: " + kNoConfig + "\n");
  EXPECT_TRUE(r.written.empty());
}

TEST_F(RingStudyCommand, RefusalsInOrderWriteOnlyTheRoster) {
  // Both the name and the number are wrong here. The number is reported, so the configuration is
  // checked before the agent.
  EXPECT_EQ(study({"Nib", "x", "0", "101", "1"}).out,
            "academy-ring-study: invalid configuration\nerror: invalid number: 101\n");
  // Agent names are compared with their case: wrench exists, Wrench does not.
  EXPECT_EQ(study({"Wrench", "x", "0", "1", "1"}).out, "academy-ring-study: agent not found: Wrench\n");
  // Neither refusal got as far as the snapshot or the ledger.
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/ring-policies"));
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/ring-studies.tsv"));
  EXPECT_TRUE(world_.pathExists(".frobbits-evaluation/agents.tsv"));

  const std::string hash = academy::studyPolicyHash(wrench());
  // Puts other text where the snapshot of this policy belongs. One hash must not stand for two
  // policies, so the study stops before any run.
  world_.write(".frobbits-evaluation/ring-policies/" + academy::policySnapshotFileName(hash), "hand edited\n");
  EXPECT_EQ(study({"wrench", "x", "0", "1", "1"}).out,
            "academy-ring-study: policy snapshot failed\nerror: policy hash collision: " + hash + "\n");
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/ring-studies.tsv"));
}

TEST_F(RingStudyCommand, AnEmptyMatrixStillSnapshotsThePolicy) {
  // The depth list holds nothing but blanks and a comma, which leaves no depths and so no runs,
  // but is not an error.
  const auto r = study({"wrench", "code-hs-001", " , ", "1", "3"});
  const auto lines = lineFeedLines(r.out);
  ASSERT_EQ(lines.size(), 10u) << r.out;  // the program ends the report with a line feed of its own
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[0], "academy-ring-study: complete");
  // The id is the start time: date, T, six digits of time, twelve digits of fraction, Z.
  EXPECT_TRUE(std::regex_match(std::string(lines[1]), std::regex(R"(^study-id: \d{8}T\d{6}\d{12}Z$)"))) << lines[1];
  EXPECT_EQ(lines[2], "agent: wrench");
  EXPECT_EQ(lines[3], "target: code-hs-001");
  const std::string hash = academy::studyPolicyHash(wrench());
  EXPECT_EQ(lines[4], "policy-hash: " + hash);
  // The printed path is absolute, while `read` is given paths relative to the world, hence the
  // conversion below.
  const std::string snapshot = std::string(lines[5].substr(std::string_view("policy-snapshot: ").size()));
  EXPECT_EQ(fs::path(snapshot).filename().string(), academy::policySnapshotFileName(hash));
  EXPECT_EQ(world_.read(fs::relative(snapshot, world_.root())),
            academy::ringPolicySnapshotText(hash, "wrench", academy::studyPolicyText(wrench())));
  EXPECT_EQ(lines[6], "selection-gate: at least 3 repetitions and 80% passing");
  EXPECT_EQ(lines[7], "persistence: ok");
  EXPECT_EQ(lines[8], "selected-config: none passed reliably");
  // With no runs there are no rows, and the ledger is not even created.
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/ring-studies.tsv"));
  EXPECT_EQ(world_.run("corvane-agent", {"ring-study-results"}).out, "ring-study-results:\n\n");
}

TEST_F(RingStudyCommand, AnUnknownTargetRecordsEveryRun) {
  // Two depths, one iteration maximum and three repetitions make six runs in two configurations.
  // An unknown target does not refuse the study: every run is recorded as a failure.
  const auto r = study({"wrench", "no-such-target", "0,1", "2", "3"});
  EXPECT_TRUE(r.out.starts_with("academy-ring-study: complete\n")) << r.out;
  EXPECT_NE(r.out.find("\nconfig: depth=0 iteration-max=2 repetitions=3 passed=0 mean-score=0 mean-provider-calls=0\n"
                       "config: depth=1 iteration-max=2 repetitions=3 passed=0 mean-score=0 mean-provider-calls=0\n"
                       "persistence: ok\nselected-config: none passed reliably\n"),
            std::string::npos)
      << r.out;
  // Cuts off "study-id: ", which is 10 characters long.
  const std::string studyId = std::string(lineFeedLines(r.out).at(1).substr(10));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 6u);
  // Repetitions vary fastest: row 4 is depth 1, repetition 2.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].ringRowStudy, studyId);
    EXPECT_EQ(stored[i].ringRowPolicy, academy::studyPolicyHash(wrench()));
    EXPECT_EQ(stored[i].ringRowDepth, static_cast<std::int64_t>(i / 3));
    EXPECT_EQ(stored[i].ringRowRepetition, static_cast<std::int64_t>(i % 3 + 1));
    EXPECT_FALSE(stored[i].ringRowPassed);
    EXPECT_EQ(stored[i].ringRowMode, "infrastructure-failed");
  }
  const std::string records = world_.read(".frobbits-evaluation/operator-assessments.log");
  std::size_t ids = 0;
  // Each row has its evaluation record as well; the record id begins with the study id, followed
  // by the depth.
  for (const auto line : lineFeedLines(records))
    if (line.starts_with("record-id: ")) {
      EXPECT_TRUE(line.substr(11).starts_with(studyId + "-d")) << line;
      ++ids;
    }
  EXPECT_EQ(ids, 6u);
  // Read back through the other program, which shares the ledger. The listing starts with a depth
  // 1 row, although depth 0 was stored first.
  const auto listing = world_.run("frobbits", {"ring-study-results"}).out;
  EXPECT_TRUE(listing.starts_with("ring-study-results:\n" + studyId +
                                  " wrench no-such-target mode=infrastructure-failed depth=1 iteration-max=2 score=0 "
                                  "calls=0 passed=False\n"))
      << listing;
  EXPECT_EQ(lineFeedLines(listing).size(), 8u);  // six rows, then the line feed of the program
}

TEST_F(RingStudyCommand, EachRunIsPersistedBeforeTheNextStarts) {
  // A Pallex of the test's own that notes what the ledger holds whenever it is called.
  const fs::path seen = world_.root() / "seen.txt";
  const fs::path script = world_.root() / "noting-pallex";
  // On every call the script appends the ledger as it stands, then a --- line, and answers with a
  // live artifact. The ledger does not exist at the first call, so the complaint of cat is
  // silenced.
  world_.write("noting-pallex", "#!/bin/sh\n{ cat '" + world_.evaluationRoot().string() +
                                    "/ring-studies.tsv' 2>/dev/null; echo ---; } >> '" + seen.string() +
                                    "'\nprintf 'artifact: FINAL: x\\nprovider-calls: 1\\nquarn-route: q1\\n'\n");
  // The file is written as plain text and must be made executable before it can be called.
  fs::permissions(script, fs::perms::owner_all);
  world_.write("standin-world/programs.map", "pallex=" + script.string() + "\n");
  // A seed makes one call per run and none to an assessor, so three repetitions give three notes.
  const auto r = study({"wrench", "seed-1", "0", "1", "3"});
  EXPECT_TRUE(r.out.starts_with("academy-ring-study: complete\n")) << r.out << r.err;
  const std::string notes = world_.read("seen.txt");
  std::vector<std::size_t> rowsSeen;
  std::size_t count = 0;
  for (const auto line : lineFeedLines(notes)) {
    // Each --- closes one note: the rows counted since the last one are what that call saw. The
    // ledger's heading line is left out of the count.
    if (line == "---") {
      rowsSeen.push_back(count);
      count = 0;
    } else if (!line.starts_with("study\t")) {
      ++count;
    }
  }
  // Run n sees n - 1 rows. A study that stored its rows at the end would give 0, 0, 0.
  EXPECT_EQ(rowsSeen, (std::vector<std::size_t>{0, 1, 2})) << notes << r.out;
}

TEST_F(RingStudyCommand, FailedAppendsAndLandingsAreReportedInRunOrder) {
  InWorld in(world_);
  // Retries of the ledger would otherwise really wait. The sleeper is shared by the process, so
  // the old one is kept and put back.
  auto previous = academy::setLedgerRetrySleeper([](std::chrono::milliseconds) {});
  // Fixing the clock makes the study id known beforehand, which the next step needs to block one
  // of its files.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-12-27T08:00:00Z"));
  const auto agent = wrench();
  const std::string id = "20261227T080000000000000000Z";
  // Writing a file below the transcript's path turns that path into a folder, so the transcript of
  // the first run cannot be written. The second run is untouched.
  world_.write(".frobbits-evaluation/evidence/" + id + "-d0-i1-r1-transcript.txt/x", "");
  const auto landed = academy::runRingStudy(agent, "x", {{0, 1, 1}, {0, 1, 2}});
  ASSERT_EQ(academy::readRingStudyRows().value().size(), 2u);  // the row of the unlanded record too
  fs::remove(world_.evaluationRoot() / "ring-studies.tsv");
  // A folder in the ledger's place makes every append fail.
  fs::create_directories(world_.evaluationRoot() / "ring-studies.tsv");
  // One second later gives the study a new id, so the blocked transcript is out of its way and the
  // errors come from the ledger alone.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-12-27T08:00:01Z"));
  const auto appended = academy::runRingStudy(agent, "x", {{0, 1, 1}, {0, 1, 2}});
  // The clock is shared by the process as well, and is released before the results are checked.
  corvane::clock::setFixedTime(std::nullopt);
  academy::setLedgerRetrySleeper(std::move(previous));

  const auto l = lineFeedLines(landed);
  EXPECT_EQ(l.at(0), "academy-ring-study: persistence-failed");
  EXPECT_TRUE(l.at(8).starts_with("persistence-error: evaluation record not landed: ")) << landed;
  EXPECT_EQ(l.at(9), "selected-config: none passed reliably");
  const auto a = lineFeedLines(appended);
  EXPECT_EQ(a.at(0), "academy-ring-study: persistence-failed");
  EXPECT_TRUE(a.at(8).starts_with("persistence-error: ring study ledger write failed: ")) << appended;
  EXPECT_TRUE(a.at(9).starts_with("persistence-error: ring study ledger write failed: ")) << appended;
  EXPECT_EQ(a.at(10), "selected-config: none passed reliably");
  EXPECT_EQ(appended.find("persistence: ok"), std::string::npos);
}

// Drill studies through the program, whose fixtures the workspace runtime stand-in builds.
class RingDrillStudy : public ::testing::Test {
 protected:
  void SetUp() override { setUpDrillWorld(world_); }
  std::vector<academy::RingStudyRow> rows() const {
    InWorld in(world_);
    return academy::readRingStudyRows().value();
  }
  World world_;
};

TEST_F(RingDrillStudy, AFixtureThatCannotBeBuiltFailsItsRunAndTheStudyGoesOn) {
  // The first runtime reply succeeds and the second fails with exit 2. That exit has to appear in
  // the transcript of the first run, and the second run must still take place.
  world_.queueReply("wemble-runtime", "");
  world_.queueReply("wemble-runtime", "half built\n", 2, "no space\n");
  const auto r = world_.run("corvane-agent", {"academy-ring-study", "wrench", "drill-hs-101", "0", "1", "2"});
  ASSERT_TRUE(r.out.starts_with("academy-ring-study: complete\n")) << r.out << r.err;
  const std::string studyId = std::string(lineFeedLines(r.out).at(1).substr(10));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  // Both runs end with the same row values for different reasons; the transcripts below tell them
  // apart.
  for (const auto& row : stored) {
    EXPECT_EQ(row.ringRowMode, "compile-confirmed");
    EXPECT_EQ(row.ringRowScore, 0);
    EXPECT_FALSE(row.ringRowPassed);
  }
  const std::string transcript = world_.read(".frobbits-evaluation/evidence/" + studyId + "-d0-i1-r1-transcript.txt");
  EXPECT_NE(transcript.find("fixture unavailable: fixture setup failed with exit 2"), std::string::npos) << transcript;
  // The second fixture builds and compiles clean at once: a successful loop without any
  // accepted repair does not pass.
  const std::string second = world_.read(".frobbits-evaluation/evidence/" + studyId + "-d0-i1-r2-transcript.txt");
  EXPECT_NE(second.find("Succeeded: yes\nAccepted repairs: 0\n"), std::string::npos) << second;
}

TEST_F(RingDrillStudy, AnAcceptedRepairPassesWithTheCallsOfItsTelemetry) {
  // Makes the drill's builds fail, so that there is an error for the queued repair to fix.
  failDrill101Builds(world_);
  // The telemetry also holds a gearbox count of 1; the row must take its calls from
  // provider-calls, 6.
  world_.queueReply("pallex", "artifact: " + kDrill101Repair + "\ngearbox-count: 1\nprovider-calls: 6\nquarn-route: q1\n");
  const auto r = world_.run("corvane-agent", {"academy-ring-study", "wrench", "drill-hs-101", "2", "5", "1"});
  ASSERT_TRUE(r.out.starts_with("academy-ring-study: complete\n")) << r.out << r.err;
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  // A drill is judged by the compiler: the accepted repair gives the full 100, and no assessor is
  // called.
  EXPECT_EQ(stored[0].ringRowScore, 100);
  EXPECT_TRUE(stored[0].ringRowPassed);
  EXPECT_EQ(stored[0].ringRowProviderCalls, 6);
  EXPECT_EQ(stored[0].ringRowAssessorCalls, 0);
  const auto pallex = world_.callsOf("pallex");
  ASSERT_FALSE(pallex.empty());
  // The depth given on the command line, 2, reaches the repair call.
  EXPECT_TRUE(pallex[0].starts_with("deep-submit-job-config\t2\t")) << pallex[0];
}

}  // namespace
}  // namespace corvane::e2e
