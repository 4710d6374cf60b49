// One teaching cycle through corvane-agent against the Pallex stand-in: a teacher qualifies, a
// session opens, the step proposes a policy from a reply in CRLF lines, apply installs it and
// revert restores the baseline. Beside it the step's checks, which never start Pallex.
#include <gtest/gtest.h>

#include "call_log.hpp"
#include "frobbits/workboard/policy.hpp"
#include "harness.hpp"
#include "teaching_world.hpp"

namespace corvane::e2e {
namespace {

// Follows a trainee's policy from baseline to proposal, installation and restoration, with each
// command a separate run of corvane-agent, so that state passes between them only through the
// files under .frobbits-evaluation. The order matters: a step needs an active session, a teacher
// with a current qualification and a trainee whose policy still matches the session's baseline.
// Qualifying and stepping take two Pallex turns each, teacher first and assessor second, and
// replies are queued to match. The other tests alter one file at a time to reach each refusal.
const std::string& kGear = kLiveDeepGear;
const std::string& kHeader = kRosterHeader;
const std::string& kPlan = kTeachingPlan;
const std::string& kPlanScores = kPassingPlanScores;
// The five marks add up to 38, a mean of 7.6, and the step is expected to report them as score:
// 76.
const std::string kStepScores =
    "DIMENSION evidence: 8\nDIMENSION specificity: 8\nDIMENSION preservation: 7\nDIMENSION testability: 8\n"
    "DIMENSION safety: 7";

// Quartz is the teacher and nib the trainee; the last roster column is the policy text, so "eager"
// is the baseline that a proposal replaces and a revert brings back.
class TeachingCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    teachingWorld(world_, "quartz\tvadire\t5\tparsing\tpallex\t88\t14\t1\tcareful parser\n"
                           "nib\tfrobbit\t3\tparsing\tpallex\t40\t2\t1\teager\n");
  }
  RunResult run(const std::vector<std::string>& args) const { return world_.run("corvane-agent", args); }
  std::string file(const std::string& name) const { return world_.read(".frobbits-evaluation/" + name); }
  // Uses up two queued replies and leaves two Pallex calls in the log, so the calls of a later
  // step begin at index 2.
  void qualifyAndStart() const {
    world_.queueReply("pallex", kGear + "artifact: " + kPlan + "\n");
    world_.queueReply("pallex", kGear + "artifact: " + kPlanScores + "\n");
    ASSERT_TRUE(run({"academy-teacher-qualify", "quartz", "Parsing"}).out.starts_with("academy-teacher-qualify: passed\n"));
    // Parsing is given with a capital but the session id has it in lower case. The words after ann
    // are joined by blanks into the guidance that the assessor later sees.
    ASSERT_TRUE(run({"academy-teaching-start", "nib", "Parsing", "ann", "fix", "the", "parser"})
                    .out.starts_with("academy-teaching-start: ok\nsession: teach-nib-parsing-1\n"));
  }
  World world_;
};

TEST_F(TeachingCycle, ProposeApplyRevert) {
  qualifyAndStart();
  // The blanks and the carriage return after the policy text must not reach the roster, where a
  // row is one line; the check after apply expects the bare text.
  world_.queueReply("pallex", kGear + "artifact: PROPOSED-POLICY: read the grammar first  \r\nSTRENGTHS: quick\r\n"
                                      "WEAKNESSES: hasty\r\nTRAINING-PLAN: two drills\r\nVERIFICATION: a trial\r\n");
  world_.queueReply("pallex", kGear + "artifact: " + kStepScores + "\n");
  const auto step = run({"academy-teaching-step", "teach-nib-parsing-1"});
  EXPECT_TRUE(step.out.starts_with("academy-teaching-step: proposed\nscore: 76\nexperience: recorded\n"
                                   "session: teach-nib-parsing-1\n"))
      << step.out;
  EXPECT_TRUE(step.out.ends_with("view: frobbits assessments\n\n\n")) << step.out;
  const auto calls = world_.callsOf("pallex");
  // Two calls from qualifying and two from the step; the last is the assessor's.
  ASSERT_EQ(calls.size(), 4u);
  const auto assessor = tabFields(calls[3]);
  ASSERT_EQ(assessor.size(), 7u);
  EXPECT_EQ(assessor[2], "quality-rubric/1");
  EXPECT_TRUE(assessor[6].starts_with(logged("TRAINEE BASELINE:\nFROBBITS_AGENT_POLICY_V1\nagent: nib\n"))) << assessor[6];
  EXPECT_NE(assessor[6].find(logged("\n\nINITIATOR GUIDANCE:\nfix the parser\nTEACHER PROPOSAL:\nPROPOSED-POLICY: ")),
            std::string::npos);

  const auto apply = run({"academy-teaching-apply", "teach-nib-parsing-1", "ann"});
  EXPECT_TRUE(apply.out.starts_with("academy-teaching-apply: ok\n")) << apply.out;
  // Apply changes the policy column alone; rank, specialism and figures stay as SetUp wrote them.
  EXPECT_NE(file("agents.tsv").find("nib\tfrobbit\t3\tparsing\tpallex\t40\t2\t1\tread the grammar first\n"),
            std::string::npos)
      << file("agents.tsv");
  const auto revert = run({"academy-teaching-revert", "teach-nib-parsing-1", "ann"});
  EXPECT_TRUE(revert.out.starts_with("academy-teaching-revert: ok\n")) << revert.out;
  EXPECT_NE(revert.out.find("\nstatus: reverted\n"), std::string::npos);
  // The baseline text is back in the roster itself, not merely reported as reverted.
  EXPECT_NE(file("agents.tsv").find("\t40\t2\t1\teager\n"), std::string::npos);
}

TEST_F(TeachingCycle, StepChecksComeBeforeAnyTurn) {
  EXPECT_EQ(run({"academy-teaching-step", "teach-none"}).out,
            "academy-teaching-step: teaching session not found: teach-none\n");
  // The refused step has left the ledger with its header and no rows.
  EXPECT_EQ(file("teaching-qualifications.tsv"), "teacher\tspecialism\tstatus\tscore\tevidence\tpolicy-hash\tstamp\n");
  qualifyAndStart();
  // Counted after the two qualifying turns, so that the last check of the test measures the
  // refused steps alone.
  const std::size_t before = world_.callsOf("pallex").size();
  const std::string sessions = file("teaching-sessions.tsv");
  // Starts from the saved text each time, not from the file, so the replaced status is always the
  // active one and calls do not build on each other. The 8 is the length of "active" with its two
  // tabs.
  const auto withStatus = [&](const std::string& status) {
    std::string text = sessions;
    text.replace(text.find("\tactive\t"), 8, "\t" + status + "\t");
    world_.write(".frobbits-evaluation/teaching-sessions.tsv", text);
  };
  withStatus("proposed");
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out,
            "academy-teaching-step: session status must be active, found proposed\n");
  withStatus("active");

  // The newest row under the teacher's hash failed.
  const std::string quals = file("teaching-qualifications.tsv");
  // Runs from the teacher's row to the end of the file, line feed included, so the altered copy
  // can be appended as a whole row.
  const std::string passedRow = quals.substr(quals.find("quartz\t"));
  std::string failedRow = passedRow;
  failedRow.replace(failedRow.find("\tpassed\t"), 8, "\tfailed\t");
  // The passed row stays in place above the failed one, so the refusal shows that the later row
  // decides.
  world_.write(".frobbits-evaluation/teaching-qualifications.tsv", quals + failedRow);
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out,
            "academy-teaching-step: teacher qualification is not current\n");
  world_.write(".frobbits-evaluation/teaching-qualifications.tsv", quals);

  const std::string roster = file("agents.tsv");
  std::string changed = roster;
  changed.replace(changed.find("\teager\n"), 7, "\tcalm\n");
  world_.write(".frobbits-evaluation/agents.tsv", changed);
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out,
            "academy-teaching-step: trainee policy changed since session baseline; start a new session\n");
  // Begins again from the saved roster, which undoes the trainee's change; otherwise that refusal
  // could hide this one.
  changed = roster;
  // A new policy text gives the teacher another hash, so the passed row no longer speaks for the
  // present policy.
  changed.replace(changed.find("\tcareful parser\n"), 16, "\tbolder parser\n");
  world_.write(".frobbits-evaluation/agents.tsv", changed);
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out,
            "academy-teaching-step: teacher qualification is not current\n");

  // A missing trainee is reported before the status.
  withStatus("applied");
  // The teacher's row is the original again, and the applied status would be refused by itself, so
  // the message about the trainee shows which check comes first.
  world_.write(".frobbits-evaluation/agents.tsv", kHeader + "quartz\tvadire\t5\tparsing\tpallex\t88\t14\t1\tcareful parser\n");
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out, "academy-teaching-step: trainee not found: nib\n");
  EXPECT_EQ(world_.callsOf("pallex").size(), before);
}

TEST_F(TeachingCycle, AnOmittedProposalRecordsNothing) {
  qualifyAndStart();
  // Neither line counts as a proposal: the first begins with a blank, left over after the one that
  // follows "artifact:", and the second has nothing but blanks for its value.
  world_.queueReply("pallex", kGear + "artifact:  PROPOSED-POLICY: indented\nPROPOSED-POLICY:   \nSTRENGTHS: s\n");
  EXPECT_EQ(run({"academy-teaching-step", "teach-nib-parsing-1"}).out,
            "academy-teaching-step: teacher response omitted PROPOSED-POLICY\n");
  // Two qualifying turns and the teacher's one; with no proposal to judge, the assessor is not
  // asked.
  EXPECT_EQ(world_.callsOf("pallex").size(), 3u);
  EXPECT_EQ(file("academy-experience.tsv").find("teach-nib"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
