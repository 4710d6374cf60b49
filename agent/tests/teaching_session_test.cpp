/*
 * Runs teaching sessions against a scratch world: starting them with a chosen teacher or directly
 * with the client, steering, listing, loading the people involved and storing a direct exchange.
 * State passes through files, so a typical test writes a roster and sessions, calls a route, then
 * checks both the report and what was stored. A direct turn has a fixed order: evidence is landed
 * first, and the experience row and the session are saved only if that worked.
 */
#include "frobbits/academy/teaching/session.hpp"

#include <gtest/gtest.h>

#include "frobbits/academy/experience.hpp"
#include "frobbits/academy/teaching/action.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy::teaching {
namespace {

namespace fs = std::filesystem;

FrobbitOperator agent(std::string name, Rank rank, std::int64_t reliability, std::int64_t completed) {
  // Built before name is moved into the result, because the content of a moved-from string can no
  // longer be relied on.
  std::string context = "ctx of " + name;
  return {std::move(name), rank, 0, {"parsing"}, {"pallex"}, reliability, completed, 0, std::move(context)};
}

// Nib lacks the rank to teach, while quartz and ledger are both eligible. Ledger goes first with
// reliability 91 against 88, and the teachers expected below follow from these numbers.
const FrobbitOperator kNib = agent("nib", Rank::Frobbit, 40, 2);
const FrobbitOperator kQuartz = agent("quartz", Rank::Vadire, 88, 14);
const FrobbitOperator kLedger = agent("ledger", Rank::Vadire, 91, 26);

class Sessions : public ::testing::Test {
 protected:
  // A failing ASSERT in a helper leaves just the helper, not the calling test, which then goes on
  // without the roster.
  void roster(const std::vector<FrobbitOperator>& agents) const { ASSERT_TRUE(workboard::writeOperatorProfiles(agents).ok()); }
  // The row carries the teacher's present policy hash; under another hash the pass would not count
  // when a teacher is chosen.
  void qualify(const FrobbitOperator& teacher, const std::string& specialism) const {
    ASSERT_TRUE(recordTeachingQualification(
                    {teacher.operatorName, specialism, "passed", 80, "e", workboard::agentPolicyHash(teacher), ""})
                    .ok());
  }
  // Fills proposal, score and evidence whatever the status, so that a test can see whether an
  // action clears them. The save is checked with EXPECT because ASSERT needs a function that
  // returns void.
  TeachingSession stored(const std::string& id, const std::string& status, const std::string& initiator = "ann") const {
    TeachingSession s{id,  "nib", "quartz", "Parsing", initiator, status, "G", "ctx of nib",
                      workboard::agentPolicyHash(kNib), "new ctx", "policy-v2-9", 81, "ev-1", ""};
    EXPECT_TRUE(saveTeachingSession(s).ok());
    return s;
  }
  std::string file(std::string_view name) const { return world_.evaluationFile(name); }
  frobbits::testing::EvaluationWorld world_;
};

// Expected text of a session that has just been started: score 0, no proposal and no evidence. The
// time is a constant, so the comparison holds only while the world's clock is pinned to it. The
// block prints the baseline's hash but not its context.
std::string block(const std::string& id, const std::string& teacher, const std::string& guidance) {
  return "session: " + id + "\ntrainee: nib\nteacher: " + teacher +
         "\nspecialism: Parsing\ninitiator: ann\nstatus: active\nscore: 0\nbaseline-policy: " +
         workboard::agentPolicyHash(kNib) + "\nproposed-policy: \nguidance: " + guidance +
         "\nevidence: \nupdated: 2026-12-27T08:00:00Z\n";
}

TEST_F(Sessions, TaughtStartTakesTheBestOtherTeacher) {
  roster({kNib, kQuartz});
  qualify(kQuartz, "Parsing");
  EXPECT_EQ(academyTeachingStartRoute("nib", "Parsing", "ann", "fix the parser"),
            "academy-teaching-start: ok\n" + block("teach-nib-parsing-1", "quartz", "fix the parser") +
                "\nnext: academy-teaching-step teach-nib-parsing-1\n");
  // The number in a new id follows the sessions of the whole store, not those of one trainee:
  // teach-nib-parsing-1 and other-1 make two, so the next id ends in 3.
  stored("other-1", "active");
  EXPECT_TRUE(academyTeachingStartRoute("nib", "Parsing", "ann", "g").starts_with(
      "academy-teaching-start: ok\nsession: teach-nib-parsing-3\n"));

  // The trainee never teaches itself: alone it leaves no teacher, among others it is skipped.
  qualify(kNib, "Parsing");
  // Nib now has a current pass but is a Frobbit, and quartz is the trainee, so the search ends
  // without a teacher.
  EXPECT_EQ(academyTeachingStartRoute("quartz", "Parsing", "ann", "g"),
            "academy-teaching-start: no qualified high-ranked Vadire for specialism: Parsing");
  // With ledger on the roster the result depends on who is taught: ledger gets quartz, while nib
  // gets ledger because 91 beats 88.
  roster({kNib, kQuartz, kLedger});
  qualify(kLedger, "Parsing");
  EXPECT_NE(academyTeachingStartRoute("ledger", "Parsing", "ann", "g").find("\nteacher: quartz\n"), std::string::npos);
  EXPECT_NE(academyTeachingStartRoute("nib", "Parsing", "ann", "g").find("\nteacher: ledger\n"), std::string::npos);
  // Trainee names and specialisms are matched with their case, so Nib and parsing both fail here,
  // even though the id is built from lower-cased words.
  EXPECT_EQ(academyTeachingStartRoute("Nib", "Parsing", "ann", "g"), "academy-teaching-start: trainee not found: Nib");
  EXPECT_EQ(academyTeachingStartRoute("nib", "parsing", "ann", "g"),
            "academy-teaching-start: no qualified high-ranked Vadire for specialism: parsing");
}

TEST_F(Sessions, AStoredLineThatDoesNotReadKeepsItsId) {
  roster({kNib});
  // The score column holds bad, so the line cannot be read as a session. It still takes up its
  // number, which gives the new session 2 and not a second teach-nib-parsing-1, and saving must
  // carry the line over instead of dropping it.
  world_.write(".frobbits-evaluation/teaching-sessions.tsv",
               std::string(sessionHeader) + "\nteach-nib-parsing-1\tnib\tclient:x\tParsing\tx\tactive\tg\tc\th\t\t\tbad\t\tt\n");
  const std::string report = academyTeachingStartDirectRoute("nib", "Parsing", "ann", "g");
  EXPECT_TRUE(report.starts_with("academy-teaching-start-direct: ok\nsession: teach-nib-parsing-2\n")) << report;
  EXPECT_NE(file("teaching-sessions.tsv").find("teach-nib-parsing-1\tnib\tclient:x"), std::string::npos);
}

TEST_F(Sessions, DirectStartNeedsNoTeacher) {
  roster({kNib});
  // The teacher field holds client: and the initiator's name in place of an operator. No
  // qualification is looked up, so a roster with just the trainee is enough.
  EXPECT_EQ(academyTeachingStartDirectRoute("nib", "Parsing", "ann", "fix the parser"),
            "academy-teaching-start-direct: ok\n" + block("teach-nib-parsing-1", "client:ann", "fix the parser") +
                "\nnext: academy-teaching-direct teach-nib-parsing-1 ann <message>\n");
  EXPECT_EQ(academyTeachingStartDirectRoute("Nib", "Parsing", "ann", "g"),
            "academy-teaching-start-direct: trainee not found: Nib");
}

TEST(SessionsWithoutConfiguration, TheRosterFailureComesFirst) {
  frobbits::testing::ScratchWorld world;
  const std::string message = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(academyTeachingStartRoute("nib", "p", "ann", "g"), "academy-teaching-start: unavailable\nerror: " + message);
  EXPECT_EQ(academyTeachingStartDirectRoute("nib", "p", "ann", "g"),
            "academy-teaching-start-direct: unavailable\nerror: " + message);
  EXPECT_EQ(academyTeachingSessionsRoute(std::nullopt), "academy-teaching-sessions: unavailable\nerror: " + message);
  // No session with this id exists either, yet the error is the one about the configuration: the
  // roster is loaded before a missing session can be reported.
  const auto actors = loadTeachingActors("teach-x-1");
  ASSERT_FALSE(actors.ok());
  EXPECT_EQ(actors.error(), message);
}

TEST_F(Sessions, Steering) {
  roster({kNib});
  stored("s-done", "completed");
  stored("s-back", "reverted");
  stored("s-prop", "proposed");
  // Ownership is checked before status, so bob learns nothing about s-done being completed.
  // Initiators are compared with their case, which makes Ann a stranger to ann's session.
  const struct {
    const char* id;
    const char* initiator;
    std::string report;
  } refusals[] = {
      {"s-done", "bob", "academy-teaching-steer: initiator does not own this session"},
      {"s-done", "Ann", "academy-teaching-steer: initiator does not own this session"},
      {"s-done", "ann", "academy-teaching-steer: session is completed"},
      {"s-back", "ann", "academy-teaching-steer: session is reverted"},
      {"s-none", "ann", "academy-teaching-steer: teaching session not found: s-none"},
  };
  const std::string before = file("teaching-sessions.tsv");
  for (const auto& r : refusals) EXPECT_EQ(academyTeachingSteerRoute(r.id, r.initiator, "x"), r.report) << r.id;
  // A refused request must leave the stored sessions exactly as they were, byte for byte.
  EXPECT_EQ(file("teaching-sessions.tsv"), before);

  // New guidance makes an existing proposal outdated, so the session goes from proposed back to
  // active and loses its score of 81, its proposal and its evidence. The baseline hash stays, as
  // it describes the policy from before the teaching.
  const std::string steered = academyTeachingSteerRoute("s-prop", "ann", "A");
  EXPECT_TRUE(steered.starts_with("academy-teaching-steer: ok\nsession: s-prop\n")) << steered;
  EXPECT_NE(steered.find("\nstatus: active\nscore: 0\nbaseline-policy: " + workboard::agentPolicyHash(kNib) +
                         "\nproposed-policy: \nguidance: G | A\nevidence: \nupdated: "),
            std::string::npos)
      << steered;
  academyTeachingSteerRoute("s-prop", "ann", "B");
  // Empty guidance adds neither text nor a separator, hence G | A | B below and no trailing bar.
  academyTeachingSteerRoute("s-prop", "ann", "");
  const auto s = teachingSessionById("s-prop");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->tsGuidance, "G | A | B");
  // The contexts are not part of the rendered block, so clearing the one and keeping the other can
  // be seen only on the stored session.
  EXPECT_EQ(s->tsProposedContext, "");
  EXPECT_EQ(s->tsBaselineContext, "ctx of nib");
}

// The separator appears only between two non-empty parts, so neither side can leave a stray bar
// behind.
TEST(Guidance, Joining) {
  EXPECT_EQ(appendGuidance("", "A"), "A");
  EXPECT_EQ(appendGuidance("G", ""), "G");
  EXPECT_EQ(appendGuidance("G", "A"), "G | A");
  EXPECT_EQ(appendGuidance("", ""), "");
}

TEST_F(Sessions, Listing) {
  EXPECT_EQ(academyTeachingSessionsRoute(std::nullopt), "academy-teaching-sessions:\n  none\n");
  const auto a = stored("s-a", "active");
  const auto b = stored("s-b", "applied");
  // Rendered from the sessions as read back, so the listing is compared with what was really saved
  // and not with what the helper built.
  const std::string blockA = renderTeachingSession(teachingSessionById("s-a").value());
  const std::string blockB = renderTeachingSession(teachingSessionById("s-b").value());
  EXPECT_EQ(academyTeachingSessionsRoute(std::nullopt), "academy-teaching-sessions:\n" + blockA + "\n" + blockB + "\n");
  // The filter takes a whole session id. One that matches nothing gives the same none line as an
  // empty store, not an error.
  EXPECT_EQ(academyTeachingSessionsRoute("s-b"), "academy-teaching-sessions:\n" + blockB + "\n");
  EXPECT_EQ(academyTeachingSessionsRoute("s-c"), "academy-teaching-sessions:\n  none\n");
}

TEST_F(Sessions, Loaders) {
  // Two operators share the name nib. The first on the roster has to win, which the context ctx of
  // nib shows further down.
  auto twin = kNib;
  twin.operatorContext = "second";
  roster({kNib, twin, kQuartz});
  stored("s-taught", "active");
  TeachingSession direct{"s-direct", "nib", "client:ann", "Parsing", "ann", "active", "", "", "", "", "", 0, "", ""};
  ASSERT_TRUE(saveTeachingSession(direct).ok());
  TeachingSession orphan = direct;
  orphan.tsId = "s-orphan";
  // Neither the trainee ghost nor the teacher client:ann is on the roster. The error names ghost,
  // so the trainee is looked up before the teacher.
  orphan.tsTrainee = "ghost";
  ASSERT_TRUE(saveTeachingSession(orphan).ok());

  const auto actors = loadTeachingActors("s-taught");
  ASSERT_TRUE(actors.ok()) << actors.error();
  EXPECT_EQ(actors->trainee.operatorContext, "ctx of nib");
  EXPECT_EQ(actors->teacher.operatorName, "quartz");
  const struct {
    const char* id;
    std::string actors;
    std::string subject;  // empty: loads
  } cases[] = {
      {"s-direct", "teacher not found: client:ann", ""},
      {"s-orphan", "trainee not found: ghost", "trainee not found: ghost"},
      {"s-none", "teaching session not found: s-none", "teaching session not found: s-none"},
  };
  // The two loaders differ on s-direct: its teacher is a client and not an operator, so loading
  // both actors fails, while loading the subject works without a teacher. Direct sessions
  // therefore have to go through the second one.
  for (const auto& c : cases) {
    const auto a = loadTeachingActors(c.id);
    ASSERT_FALSE(a.ok()) << c.id;
    EXPECT_EQ(a.error(), c.actors);
    const auto s = loadTeachingSubject(c.id);
    EXPECT_EQ(s.ok() ? std::string() : s.error(), c.subject) << c.id;
  }
}

class DirectTurn : public Sessions {
 protected:
  // Starts as proposed with a proposal and a score of 70, so that the reset done by a direct turn
  // shows. It is neither saved beforehand nor backed by a roster; the turn works from the session
  // it is given.
  TeachingSession session_{"teach-ada-parsing-1", "ada", "quartz", "parsing", "ann", "proposed", "",
                           "ctx",                 "h",   "new",    "ph",      70,    "",         ""};
  std::vector<AcademyExperience> experience() const { return readAcademyExperience().valueOr({}); }
};

TEST_F(DirectTurn, AnExchangeIsLandedRecordedAndSaved) {
  const std::string report = persistDirectTeachingTurn(session_, "hi", "ok");
  // For hi and ok, 427 is the sum of the character codes 104+105+111+107 and 4 is the number of
  // characters.
  const std::string id = "teach-ada-parsing-1-direct-427-4";
  // The exchange is folded into one line and stored as the session's guidance, which is how later
  // prompts get to see it.
  const std::string piece = "direct initiator message: hi | trainee response: ok";
  EXPECT_TRUE(report.starts_with("academy-teaching-direct: ok\ntrainee-response:\nok\nexperience: recorded\n"
                                 "session: teach-ada-parsing-1\ntrainee: ada\nteacher: quartz\nspecialism: parsing\n"
                                 "initiator: ann\nstatus: active\nscore: 0\nbaseline-policy: h\nproposed-policy: \n"
                                 "guidance: " + piece + "\nevidence: " + id + "-transcript.txt\nupdated: "
                                 "2026-12-27T08:00:00Z\n\nlanded: ok\n"))
      << report;
  EXPECT_TRUE(report.ends_with("evidence-ref: " + id + "-transcript.txt\nview: frobbits assessments\n\n")) << report;
  EXPECT_EQ(file("evidence/" + id + "-transcript.txt"), "INITIATOR MESSAGE:\nhi\nTRAINEE RESPONSE:\nok\n");
  EXPECT_EQ(file("evidence/" + id + "-gearbox.log"), "direct trainee teaching exchange");
  const auto rows = experience();
  ASSERT_EQ(rows.size(), 1u);
  // The experience row, the transcript and the assessment record share one id, so each can be
  // found from the others.
  EXPECT_EQ(rows[0].experienceId, id);
  EXPECT_EQ(rows[0].experienceActivity, "exposure");
  EXPECT_EQ(rows[0].experienceStatus, "observed");
  EXPECT_EQ(rows[0].experienceCoursework, "hi");
  EXPECT_EQ(rows[0].experienceMaterial, "ok");
  EXPECT_EQ(rows[0].experienceEvidence, id + "-transcript.txt");
  const auto saved = teachingSessionById(session_.tsId).value();
  EXPECT_EQ(saved.tsProposedContext, "");
  EXPECT_EQ(saved.tsStatus, "active");
  const std::string log = file("operator-assessments.log");
  EXPECT_NE(log.find("record-id: " + id + "\n"), std::string::npos);
  EXPECT_NE(log.find("session: teach-ada-parsing-1\ntrainee: ada\nspecialism: parsing\n"), std::string::npos) << log;
}

// ih and ko hold the same characters as hi and ok, so the sum 427 and the length 4 repeat. The
// differing text must then get the suffix -2 and leave the first transcript untouched.
TEST_F(DirectTurn, ExchangesSharingAHashKeepTheirOwnEvidence) {
  persistDirectTeachingTurn(session_, "hi", "ok");
  // A turn adds to the evidence of the session it is given, so the stored one is read back first;
  // an outdated copy would lose the earlier entries.
  auto next = teachingSessionById(session_.tsId).value();
  const std::string second = persistDirectTeachingTurn(next, "ih", "ko");
  const std::string id2 = "teach-ada-parsing-1-direct-427-4-2";
  EXPECT_NE(second.find("\nevidence-ref: " + id2 + "-transcript.txt\n"), std::string::npos) << second;
  EXPECT_EQ(file("evidence/teach-ada-parsing-1-direct-427-4-transcript.txt"),
            "INITIATOR MESSAGE:\nhi\nTRAINEE RESPONSE:\nok\n");
  EXPECT_EQ(file("evidence/" + id2 + "-transcript.txt"), "INITIATOR MESSAGE:\nih\nTRAINEE RESPONSE:\nko\n");
  ASSERT_EQ(experience().size(), 2u);
  EXPECT_EQ(experience()[1].experienceId, id2);
  // The same exchange again finds its own id and its row already stored.
  next = teachingSessionById(session_.tsId).value();
  const std::string again = persistDirectTeachingTurn(next, "hi", "ok");
  EXPECT_NE(again.find("\nexperience: recorded\n"), std::string::npos);
  EXPECT_NE(again.find("\nevidence-ref: teach-ada-parsing-1-direct-427-4-transcript.txt\n"), std::string::npos);
  // The third exchange is reported as recorded but adds no row, because one with its id already
  // exists.
  EXPECT_EQ(experience().size(), 2u);
  // The session's evidence, by contrast, lists a file for each turn in order, so the first
  // transcript appears twice.
  EXPECT_EQ(teachingSessionById(session_.tsId)->tsEvidence,
            "teach-ada-parsing-1-direct-427-4-transcript.txt | " + id2 +
                "-transcript.txt | teach-ada-parsing-1-direct-427-4-transcript.txt");
}

TEST_F(DirectTurn, AFailedSaveIsShownInPlaceOfTheBlock) {
  // A directory in place of the sessions file makes the save fail, while landing and the
  // experience row still work.
  fs::create_directories(world_.evaluationRoot() / "teaching-sessions.tsv");
  const std::string unsaved = persistDirectTeachingTurn(session_, "hi", "ok");
  EXPECT_TRUE(unsaved.starts_with("academy-teaching-direct: ok\n")) << unsaved;
  EXPECT_NE(unsaved.find("\nexperience: recorded\nsession-error: "), std::string::npos) << unsaved;
  EXPECT_NE(unsaved.find("\nlanded: ok\n"), std::string::npos);
  // A rendered session block is followed by a blank line before landed: ok. Its absence shows that
  // the error line replaced the block and was not added to it.
  EXPECT_EQ(unsaved.find("\n\nlanded: ok\n"), std::string::npos) << unsaved;
}

TEST_F(DirectTurn, AFailedLandingRecordsNothing) {
  // Blocks the assessment log in the same way, so the turn fails at its first step.
  fs::create_directories(world_.evaluationRoot() / "operator-assessments.log");
  const std::string unlanded = persistDirectTeachingTurn(session_, "other", "reply");
  EXPECT_TRUE(unlanded.starts_with("academy-teaching-direct: evidence landing failed\nlanded: no\nland-error: "))
      << unlanded;
  // Neither an experience row nor a session may refer to evidence that was not landed, so the turn
  // stops before both writes.
  EXPECT_TRUE(experience().empty());
  EXPECT_FALSE(teachingSessionById(session_.tsId).ok());
}

}  // namespace
}  // namespace frobbits::academy::teaching
