// `academy-teachers` and `academy-teacher-qualify` against the Pallex stand-in: the listing's
// fixed lines and failure, the refusals that never start Pallex, the rejected live turns that
// record nothing, and a complete run that the listing then shows.
#include <gtest/gtest.h>

#include "call_log.hpp"
#include "frobbits/academy/teaching/qualification.hpp"
#include "frobbits/workboard/policy.hpp"
#include "harness.hpp"
#include "teaching_world.hpp"

namespace corvane::e2e {
namespace {

// Drives the qualification of a teacher through the corvane-agent program, with queued replies
// standing for the live turns. A qualification takes two turns in a fixed order, first the
// teacher's plan and then the assessor's scores, so replies must be queued in that order. The
// tests then compare the printed answer, the logged Pallex calls and the ledger under
// .frobbits-evaluation, which the listing reads back. The policy hash ties a ledger row to the
// roster entry it was earned with.
const std::string& kGear = kLiveDeepGear;
const std::string& kPlan = kTeachingPlan;
const std::string& kScores = kPassingPlanScores;
const std::string& kHeader = kRosterHeader;

// Must agree field by field with the quartz row in SetUp: the tests compute the policy hash and
// the charge from this value and expect the program to get the same from the roster.
frobbits::FrobbitOperator quartz() {
  return {"quartz", frobbits::Rank::Vadire, 5, {"parsing"}, {"pallex"}, 88, 14, 1, "careful parser"};
}

// The roster holds one agent who may teach, quartz, and two who may not: frob has the figures but
// not the rank, and nib has neither.
class TeacherQualify : public ::testing::Test {
 protected:
  void SetUp() override {
    teachingWorld(world_, "quartz\tvadire\t5\tparsing\tpallex\t88\t14\t1\tcareful parser\n"
                           "frob\tfrobbit\t5\tparsing\tpallex\t95\t40\t1\tkeen\n"
                           "nib\tpre-frobbit\t1\t\t\t10\t0\t0\tnew\n");
  }
  RunResult run(const std::vector<std::string>& args) const { return world_.run("corvane-agent", args); }
  std::string ledger() const { return world_.read(".frobbits-evaluation/teaching-qualifications.tsv"); }
  World world_;
};

TEST_F(TeacherQualify, ListingWithoutEligibleAgentsAndWithAFilter) {
  World bare;
  bare.writeConfig({{"runtime", "resolver"}});
  // With reliability 95 and 40 completed jobs, frob fails on rank alone, so the listing has to say
  // none.
  bare.write(".frobbits-evaluation/agents.tsv", kHeader + "frob\tfrobbit\t5\tparsing\tpallex\t95\t40\t1\tkeen\n");
  EXPECT_EQ(bare.run("corvane-agent", {"academy-teachers"}).out,
            "academy-teachers:\nselection: passed specialism qualification, then reliability and completed work\n"
            "  none\n\n");
  World missing;
  EXPECT_EQ(missing.run("frobbits", {"academy-teachers"}).out,
            "academy-teachers: unavailable\nerror: frobbit.config not found near executable or working directory\n");

  // Taken from the agent as the roster now has it, so that the rows written below count as
  // current.
  const std::string hash = frobbits::workboard::agentPolicyHash(quartz());
  world_.write(".frobbits-evaluation/teaching-qualifications.tsv",
               "teacher\tspecialism\tstatus\tscore\tevidence\tpolicy-hash\tstamp\n"
               "quartz\tparsing\tpassed\t80\te\t" + hash + "\tt\nquartz\ttesting\tpassed\t80\te\t" + hash + "\tt\n");
  // The filter does not drop a teacher who lacks the requested specialism; it marks the line
  // instead. Testing is listed although the roster gives quartz only parsing, so the list comes
  // from the ledger.
  EXPECT_EQ(run({"academy-teachers", "documentation"}).out,
            "academy-teachers:\nselection: passed specialism qualification, then reliability and completed work\n"
            "  quartz reliability=88 completed=14 qualified=parsing,testing (not qualified for requested "
            "specialism)\n\n");
}

TEST_F(TeacherQualify, RefusalsBeforeAnyTurn) {
  World bare;
  // The unknown agent name shows the order of the checks: the missing configuration is reported
  // before any agent is looked up.
  EXPECT_EQ(bare.run("corvane-agent", {"academy-teacher-qualify", "nobody", "parsing"}).out,
            "academy-teacher-qualify: environment unavailable\nerror: frobbit.config not found near executable or "
            "working directory\n");
  // Agent names are matched by case, so Quartz does not find quartz.
  EXPECT_EQ(run({"academy-teacher-qualify", "Quartz", "parsing"}).out,
            "academy-teacher-qualify: agent not found: Quartz\n");
  EXPECT_EQ(run({"academy-teacher-qualify", "frob", "parsing"}).out,
            "academy-teacher-qualify: ineligible; teacher must be a Vadire with reliability >= 70 and at least 10 "
            "completed jobs\n");
  EXPECT_TRUE(world_.callsOf("pallex").empty());
}

TEST_F(TeacherQualify, OfflineRepliesRecordNothing) {
  world_.queueReply("pallex", "provider-calls: 1\nquarn-route: q1\nartifact: a Stub answer\n");
  const auto candidate = run({"academy-teacher-qualify", "quartz", "parsing"});
  EXPECT_TRUE(candidate.out.starts_with("academy-teacher-qualify: candidate failed\noffline evidence rejected (deep)\n"))
      << candidate.out;
  // The teacher's turn was rejected, so the assessor was never asked.
  EXPECT_EQ(world_.callsOf("pallex").size(), 1u);

  world_.queueReply("pallex", kGear + "artifact: " + kPlan + "\n");
  // The scores would pass, but this reply lacks the kGear text that the teacher's reply carries,
  // and the assessor's turn is refused for it.
  world_.queueReply("pallex", "artifact: " + kScores + "\n");
  const auto assessor = run({"academy-teacher-qualify", "quartz", "parsing"});
  EXPECT_TRUE(assessor.out.starts_with("academy-teacher-qualify: assessor failed\n")) << assessor.out;
  // The log runs on through the test: one call from the first attempt and two from this one.
  EXPECT_EQ(world_.callsOf("pallex").size(), 3u);
  // Looks for the name and not for an empty ledger, which may already hold its header line.
  EXPECT_EQ(ledger().find("quartz"), std::string::npos);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
}

TEST_F(TeacherQualify, ACompleteRunQualifies) {
  world_.queueReply("pallex", kGear + "artifact: " + kPlan + "\n");
  world_.queueReply("pallex", kGear + "artifact: " + kScores + "\n");
  const auto r = run({"academy-teacher-qualify", "quartz", "parsing"});
  EXPECT_TRUE(r.out.starts_with("academy-teacher-qualify: passed\nteacher: quartz\nspecialism: parsing\nscore: 76\n"
                                "qualification-ledger: recorded\nlanded: ok\nledger: "))
      << r.out;
  EXPECT_TRUE(r.out.ends_with("-transcript.txt\nview: frobbits assessments\n\n\n")) << r.out;

  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 2u);
  const std::string block = frobbits::workboard::agentIntelligenceCharge(quartz());
  const auto teacher = tabFields(calls[0]);
  ASSERT_EQ(teacher.size(), 7u);
  // Compares the first six fields exactly; the seventh is the long prompt, of which the next check
  // fixes only the end.
  EXPECT_EQ(std::vector<std::string>(teacher.begin(), teacher.begin() + 6),
            (std::vector<std::string>{"deep-submit-job", "mirelant-chat/1", "raw/1", "nonempty/1", "2", logged(block)}));
  EXPECT_TRUE(teacher[6].ends_with(logged("TEACHER:\n" + block + "\n"))) << teacher[6];
  const auto assessor = tabFields(calls[1]);
  ASSERT_EQ(assessor.size(), 7u);
  // The assessor's turn asks for a scoring rubric, where the teacher's asked for raw text.
  EXPECT_EQ(assessor[2], "quality-rubric/1");
  EXPECT_EQ(assessor[5], logged(frobbits::academy::teaching::qualification::assessorPolicy()));
  // The plan is the artifact as read, its own line feed included.
  EXPECT_EQ(assessor[6], logged("SPECIALISM:\nparsing\nCANDIDATE TEACHING PLAN:\n" + kPlan + "\n\n"));

  EXPECT_NE(ledger().find("quartz\tparsing\tpassed\t76\t"), std::string::npos) << ledger();
  // The row must carry the hash of the present policy, or the listing below could not count it as
  // current.
  EXPECT_NE(ledger().find(frobbits::workboard::agentPolicyHash(quartz())), std::string::npos);
  // A separate run of the program, so the qualification has to come from the ledger on disk.
  EXPECT_NE(run({"academy-teachers"}).out.find("  quartz reliability=88 completed=14 qualified=parsing\n"),
            std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
