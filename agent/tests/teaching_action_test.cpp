/*
 * Exercises the steps that change a teaching session: storing an assessed proposal, applying it to
 * the trainee's policy, reverting it, and judging it by a trial. Each fixture test starts with a
 * two-operator roster in a scratch world and plants sessions directly in the wanted status, so a
 * step can be tested without running the ones before it. The checks compare the returned report
 * with what landed in the session ledger, the roster and the experience log. Policy hashes tie
 * these together: a session holds a baseline hash and a proposed hash, and apply and revert
 * compare the trainee's current policy with them.
 */
#include "frobbits/academy/teaching/action.hpp"

#include <gtest/gtest.h>

#include "frobbits/academy/experience.hpp"
#include "frobbits/academy/teaching/session.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy::teaching {
namespace {

namespace fs = std::filesystem;

// The operators built here differ only in name, rank and context, so a difference in behaviour
// between them comes from one of those three.
FrobbitOperator agent(const std::string& name, Rank rank, const std::string& context) {
  return {name, rank, 0, {"parsing"}, {"pallex"}, 88, 14, 0, context};
}

// The trainee of the planted sessions. Its context "eager" is the baseline that apply replaces and
// revert brings back.
const FrobbitOperator kNib = agent("nib", Rank::Frobbit, "eager");
const FrobbitOperator kQuartz = agent("quartz", Rank::Vadire, "careful");

// A complete reply with the five marked sections. VERIFICATION stands last so that a test can cut
// it off without touching the others.
const std::string kReply =
    "PROPOSED-POLICY: read the grammar first\nSTRENGTHS: quick\nWEAKNESSES: hasty\nTRAINING-PLAN: two drills\n"
    "VERIFICATION: a parser trial\n";

// Builds an assessment with one line per value, naming the dimensions in this fixed order. Fewer
// than five values leave the later dimensions out, which is how the missing-dimension case is
// made; more than five would run past the name table.
std::string scores(std::vector<int> values) {
  static const char* names[] = {"evidence", "specificity", "preservation", "testability", "safety"};
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out += "DIMENSION " + std::string(names[i]) + ": " + std::to_string(values[i]) + " why\n";
  return out;
}

// Gives each test a fresh world whose roster holds the trainee and the teacher. The helpers read
// the stores again on each call, so they show what was written rather than what a test still has
// in memory.
class Actions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(workboard::writeOperatorProfiles({kNib, kQuartz}).ok()); }
  // Saves a session for nib, owned by "ann", in the given status without going through the earlier
  // steps. Planting "applied" does not touch the roster, so nib still carries the baseline policy
  // afterwards.
  TeachingSession session(const std::string& id, const std::string& status, const std::string& teacher = "quartz") const {
    TeachingSession s{id,    "nib", teacher, "parsing", "ann", status, "G", kNib.operatorContext,
                      workboard::agentPolicyHash(kNib), "", "", 0, "", ""};
    // Only these two statuses get a proposed context and hash. The others keep both empty, and the
    // refusal table relies on that for its "returned" session.
    if (status == "proposed" || status == "applied") {
      s.tsProposedContext = "read the grammar first";
      auto adopted = kNib;
      adopted.operatorContext = s.tsProposedContext;
      // The proposed hash is that of the whole trainee record with only the context exchanged, so
      // apply must change nothing else that enters the hash.
      s.tsProposedHash = workboard::agentPolicyHash(adopted);
    }
    EXPECT_TRUE(saveTeachingSession(s).ok());
    return s;
  }
  FrobbitOperator trainee() const { return workboard::agentByNameIO("nib").value(); }
  TeachingSession stored(const std::string& id) const { return teachingSessionById(id).value(); }
  // A log that cannot be read looks the same as an empty one here.
  std::vector<AcademyExperience> experience() const { return readAcademyExperience().valueOr({}); }
  frobbits::testing::EvaluationWorld world_;
};

// The marker must open its line in capitals, and the first such line decides: when its value is
// blank, a later marker line is not tried. Tabs turn into blanks and the outer blanks are trimmed,
// so a value of one tab counts as no proposal.
TEST(StoredProposal, TheFormTheStoresKeep) {
  const struct {
    const char* name;
    std::string reply;
    std::optional<std::string> proposal;
  } cases[] = {
      {"plain", "PROPOSED-POLICY: be exact\n", "be exact"},
      {"indented marker", "  PROPOSED-POLICY: be exact\n", std::nullopt},
      {"blank value, later value", "PROPOSED-POLICY:   \nPROPOSED-POLICY: later\n", std::nullopt},
      {"lower case", "proposed-policy: x\n", std::nullopt},
      {"CRLF and trailing blanks", "PROPOSED-POLICY: be exact  \r\nSTRENGTHS: s\r\n", "be exact"},
      {"leading tab dropped", "PROPOSED-POLICY:\tbe exact\n", "be exact"},
      {"inner tab becomes a blank", "PROPOSED-POLICY: be\texact\n", "be exact"},
      {"only a tab", "PROPOSED-POLICY:\t\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(storedProposal(c.reply), c.proposal) << c.name;
}

// The score is twice the sum of the five dimensions: 8 + 8 + 7 + 8 + 7 = 38 gives 76 and is
// proposed, while 37 gives 74 and is returned. A full 100 does not help a reply without its
// VERIFICATION section. A repeated or missing dimension spoils the whole assessment and scores 0
// instead of a partial sum.
TEST_F(Actions, ProposalOutcomes) {
  const struct {
    const char* name;
    std::string reply;
    std::string assessment;
    std::string outcome;
    std::int64_t score;
    std::string experienceStatus;
  } cases[] = {
      {"accepted at 76", kReply, scores({8, 8, 7, 8, 7}), "proposed", 76, "accepted"},
      {"sum 37", kReply, scores({8, 7, 7, 8, 7}), "returned", 74, "returned"},
      {"no verification at 100", kReply.substr(0, kReply.find("VERIFICATION:")), scores({10, 10, 10, 10, 10}),
       "returned", 100, "returned"},
      {"repeated dimension", kReply, scores({8, 8, 7, 8, 7}) + "DIMENSION safety: 7\n", "returned", 0, "returned"},
      {"missing dimension", kReply, scores({8, 8, 7, 8}), "returned", 0, "returned"},
  };
  // The cases share one world, so the experience log must grow by exactly one row per case,
  // returned ones included.
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "s-" + std::to_string(++n);
    const auto s = session(id, "active");
    const std::string report = persistProposal(s, kNib, c.reply, "read the grammar first", c.assessment);
    EXPECT_TRUE(report.starts_with("academy-teaching-step: " + c.outcome + "\nscore: " + std::to_string(c.score) +
                                   "\nexperience: recorded\nsession: " + id + "\n"))
        << c.name << "\n"
        << report;
    EXPECT_TRUE(report.ends_with("view: frobbits assessments\n\n")) << c.name;
    const auto saved = stored(id);
    EXPECT_EQ(saved.tsStatus, c.outcome) << c.name;
    EXPECT_EQ(saved.tsScore, c.score) << c.name;
    // A returned proposal leaves no proposed context behind in the session.
    EXPECT_EQ(saved.tsProposedContext, c.outcome == "proposed" ? "read the grammar first" : "") << c.name;
    EXPECT_TRUE(saved.tsEvidence.starts_with(id + "-proposal-")) << c.name;
    ASSERT_EQ(experience().size(), static_cast<std::size_t>(n)) << c.name;
    EXPECT_EQ(experience().back().experienceStatus, c.experienceStatus) << c.name;
  }
  // The oldest row belongs to the first case, the accepted one. Its strengths and coursework come
  // from the STRENGTHS and TRAINING-PLAN sections of the reply.
  const auto row = experience().front();
  EXPECT_EQ(row.experienceStrengths, "quick");
  EXPECT_EQ(row.experienceCoursework, "two drills");
  EXPECT_EQ(row.experienceActivity, "assessment");
  // The proposed hash is the trainee's with the proposal as its context.
  auto adopted = kNib;
  adopted.operatorContext = "read the grammar first";
  EXPECT_EQ(stored("s-1").tsProposedHash, workboard::agentPolicyHash(adopted));
}

TEST_F(Actions, RepliesSharingAHashLandApart) {
  const auto s = session("s-a", "active");
  std::string swapped = kReply;
  // Exchanging the first letters of "quick" and "hasty" gives a different reply with the same
  // length and the same characters, which is what makes the two ids collide.
  std::swap(swapped[swapped.find("quick")], swapped[swapped.find("hasty")]);
  persistProposal(s, kNib, kReply, "p", scores({8, 8, 7, 8, 7}));
  persistProposal(s, kNib, swapped, "p", scores({8, 8, 7, 8, 7}));
  persistProposal(s, kNib, kReply, "p", scores({8, 8, 7, 8, 7}));
  const auto rows = experience();
  // Three calls leave two rows: the changed reply gets its own id with the suffix "-2", and the
  // repeated first pair adds nothing.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].experienceId, rows[0].experienceId + "-2");
  // The first evidence file must still hold the first reply, not the one that collided with it.
  EXPECT_NE(world_.evaluationFile("evidence/" + rows[0].experienceEvidence).find("STRENGTHS: quick"), std::string::npos);
  // The identical pair again keeps the first id.
  EXPECT_EQ(stored("s-a").tsEvidence, rows[0].experienceEvidence);
}

TEST_F(Actions, AnUnlandedProposalIsReturned) {
  // A directory in the place of the log file makes writing the assessment fail.
  fs::create_directories(world_.evaluationRoot() / "operator-assessments.log");
  const auto s = session("s-x", "active");
  const std::string report = persistProposal(s, kNib, kReply, "p", scores({8, 8, 7, 8, 7}));
  // The score of 76 would have been enough, but a proposal whose evidence did not land must not
  // become "proposed". The report keeps the score and names the failure.
  EXPECT_TRUE(report.starts_with("academy-teaching-step: returned\nscore: 76\n"
                                 "experience-error: assessment evidence did not land\nsession: s-x\n"))
      << report;
  EXPECT_NE(report.find("\nlanded: no\nland-error: "), std::string::npos);
  EXPECT_EQ(stored("s-x").tsStatus, "returned");
  // The session still names its evidence id, although no experience row was recorded.
  EXPECT_FALSE(stored("s-x").tsEvidence.empty());
  EXPECT_TRUE(experience().empty());
}

TEST_F(Actions, ApplyThenRevert) {
  const auto s = session("s-p", "proposed");
  // The session must be "proposed", the caller must be its initiator and the trainee must still
  // match the baseline hash; this session meets these conditions.
  const std::string applied = academyTeachingApplyRoute("s-p", "ann");
  EXPECT_TRUE(applied.starts_with("academy-teaching-apply: ok\nsession: s-p\n")) << applied;
  EXPECT_NE(applied.find("\nstatus: applied\n"), std::string::npos);
  EXPECT_EQ(trainee().operatorContext, "read the grammar first");
  EXPECT_EQ(workboard::agentPolicyHash(trainee()), s.tsProposedHash);
  // The roster is shared, so the teacher's entry must come through the change untouched.
  EXPECT_EQ(workboard::agentByNameIO("quartz")->operatorContext, "careful");
  // Applying twice is refused by status, before the changed policy of the trainee comes into
  // question.
  EXPECT_EQ(academyTeachingApplyRoute("s-p", "ann"), "academy-teaching-apply: session status must be proposed, found applied");

  const std::string reverted = academyTeachingRevertRoute("s-p", "ann");
  EXPECT_TRUE(reverted.starts_with("academy-teaching-revert: ok\nsession: s-p\n")) << reverted;
  EXPECT_NE(reverted.find("\nstatus: reverted\n"), std::string::npos);
  // Comparing hashes shows that the trainee is back at the baseline in whatever the policy hash
  // covers, not only in the context.
  EXPECT_EQ(workboard::agentPolicyHash(trainee()), s.tsBaselineHash);
}

// Both sessions were made against nib's "eager" policy. Applying the first changes nib's hash, so
// the baseline hash of the second no longer matches and its proposal must not overwrite the newer
// policy.
TEST_F(Actions, AnotherSessionsApplyMovesTheBaseline) {
  session("s-1", "proposed");
  session("s-2", "proposed");
  ASSERT_TRUE(academyTeachingApplyRoute("s-1", "ann").starts_with("academy-teaching-apply: ok\n"));
  EXPECT_EQ(academyTeachingApplyRoute("s-2", "ann"), "academy-teaching-apply: trainee policy changed since baseline");
}

// Every refusal of the session commands by command, stored status and client.
TEST_F(Actions, RefusalsByCommandStatusAndOwner) {
  const char* statuses[] = {"active", "proposed", "returned", "applied", "completed", "reverted"};
  for (const char* status : statuses) session(std::string("s-") + status, status);
  // This session has a client as its teacher, so it passes the checks on owner and status and is
  // refused only when the teacher is looked up in the roster.
  session("s-direct", "proposed", "client:ann");
  // Stands in for the trial; a refused assess must stop before it runs one.
  const auto never = [](const std::string&, const std::string&) -> std::string {
    ADD_FAILURE() << "the trial ran";
    return "";
  };
  using Command = std::function<std::string(const std::string& id, const std::string& who)>;
  const std::vector<std::pair<std::string, Command>> commands = {
      {"steer", [](const std::string& id, const std::string& who) { return academyTeachingSteerRoute(id, who, "x"); }},
      {"direct", [](const std::string& id, const std::string& who) { return academyTeachingDirectRoute(id, who, "x"); }},
      {"apply", [](const std::string& id, const std::string& who) { return academyTeachingApplyRoute(id, who); }},
      {"revert", [](const std::string& id, const std::string& who) { return academyTeachingRevertRoute(id, who); }},
      {"assess",
       [&](const std::string& id, const std::string& who) { return academyTeachingAssessRoute(id, who, "suite", never); }},
  };
  // The status column is really the ending of the session id: "direct" picks the client-taught
  // session and "none" an id that was not saved. Pairing "bob" with a status that would be refused
  // anyway shows that ownership is checked first, and "Ann" shows that names compare exactly.
  // Reverting the "returned" session gets past the status check and fails on the hash, because its
  // proposed hash is empty.
  const struct {
    const char* command;
    const char* status;
    const char* who;
    std::string report;
  } cases[] = {
      {"steer", "completed", "bob", "academy-teaching-steer: initiator does not own this session"},
      {"steer", "completed", "ann", "academy-teaching-steer: session is completed"},
      {"steer", "reverted", "ann", "academy-teaching-steer: session is reverted"},
      {"direct", "completed", "bob", "academy-teaching-direct: initiator does not own this session"},
      {"direct", "applied", "ann", "academy-teaching-direct: session status does not permit dialogue: applied"},
      {"direct", "completed", "ann", "academy-teaching-direct: session status does not permit dialogue: completed"},
      {"direct", "reverted", "ann", "academy-teaching-direct: session status does not permit dialogue: reverted"},
      {"apply", "active", "bob", "academy-teaching-apply: initiator does not own this session"},
      {"apply", "active", "Ann", "academy-teaching-apply: initiator does not own this session"},
      {"apply", "active", "ann", "academy-teaching-apply: session status must be proposed, found active"},
      {"apply", "returned", "ann", "academy-teaching-apply: session status must be proposed, found returned"},
      {"apply", "reverted", "ann", "academy-teaching-apply: session status must be proposed, found reverted"},
      {"apply", "direct", "ann", "academy-teaching-apply: teacher not found: client:ann"},
      {"apply", "none", "ann", "academy-teaching-apply: teaching session not found: s-none"},
      {"revert", "proposed", "bob", "academy-teaching-revert: initiator does not own this session"},
      {"revert", "proposed", "ann", "academy-teaching-revert: session has no applied policy"},
      {"revert", "active", "ann", "academy-teaching-revert: session has no applied policy"},
      {"revert", "reverted", "ann", "academy-teaching-revert: session has no applied policy"},
      {"revert", "returned", "ann", "academy-teaching-revert: trainee policy no longer matches this proposal"},
      {"revert", "none", "ann", "academy-teaching-revert: teaching session not found: s-none"},
      {"assess", "active", "bob", "academy-teaching-assess: initiator does not own this session"},
      {"assess", "proposed", "ann", "academy-teaching-assess: session status must be applied, found proposed"},
      {"assess", "completed", "ann", "academy-teaching-assess: session status must be applied, found completed"},
      {"assess", "none", "ann", "academy-teaching-assess: teaching session not found: s-none"},
  };
  // Both stores are copied before the commands run and compared afterwards, since a refusal must
  // write nothing.
  const std::string sessions = world_.evaluationFile("teaching-sessions.tsv");
  const std::string roster = world_.evaluationFile("agents.tsv");
  for (const auto& c : cases) {
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const auto& p) { return p.first == c.command; });
    ASSERT_NE(command, commands.end());
    EXPECT_EQ(command->second(std::string("s-") + c.status, c.who), c.report) << c.command << " " << c.status;
  }
  EXPECT_EQ(world_.evaluationFile("teaching-sessions.tsv"), sessions);
  EXPECT_EQ(world_.evaluationFile("agents.tsv"), roster);
}

TEST_F(Actions, TheConsequenceTrial) {
  const std::string passed = "academy-trial: passed\nsuite: parse-1\n";
  // 3999 one-byte letters and two accented ones make 4001 code points, one over the stored limit.
  // They take 4003 bytes, so a cut by bytes would give a different result.
  const std::string longReport = std::string(3999, 'x') + "éé";
  // The outcome hangs on the line "academy-trial: passed", in that letter case and on whichever
  // line it stands. Other reports, a refused suite among them, score 0 and return the session.
  const struct {
    const char* name;
    std::string report;
    std::string outcome;
    std::int64_t score;
  } cases[] = {
      {"passed", passed, "completed", 100},
      {"passed on a later line", "trial notes\nacademy-trial: passed\n", "completed", 100},
      {"failed", "academy-trial: failed\n", "returned", 0},
      {"refused", "academy-trial: unknown suite: zz", "returned", 0},
      {"other letter case", "Academy-Trial: passed\n", "returned", 0},
      {"long", longReport, "returned", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "s-" + std::to_string(++n);
    auto s = session(id, "applied");
    std::string seen;
    // Notes its arguments, so the test can tell that the trainee, not the teacher, was put on
    // trial and with the requested suite.
    const auto trial = [&](const std::string& agent, const std::string& suite) {
      seen = agent + "/" + suite;
      return c.report;
    };
    const std::string report = academyTeachingAssessRoute(id, "ann", "parse-1", trial);
    EXPECT_EQ(seen, "nib/parse-1") << c.name;
    const auto saved = stored(id);
    EXPECT_EQ(report, "academy-teaching-assess: " + c.outcome + "\nexperience: recorded\n" +
                          renderTeachingSession(saved) + "\n" + c.report + "\n")
        << c.name;
    EXPECT_EQ(saved.tsStatus, c.outcome) << c.name;
    // The trial is appended to the evidence the session already had. That was empty here, so the
    // text begins with the separator.
    EXPECT_EQ(saved.tsEvidence, "; trial=parse-1") << c.name;
    const auto row = experience().back();
    EXPECT_EQ(row.experienceId, id + "-coursework-parse-1") << c.name;
    EXPECT_EQ(row.experienceScore, c.score) << c.name;
    EXPECT_EQ(row.experienceStatus, c.outcome) << c.name;
  }
  // Stored cut to 4000 code points, printed whole.
  EXPECT_EQ(experience().back().experienceMaterial, std::string(3999, 'x') + "é");
}

}  // namespace
}  // namespace frobbits::academy::teaching
