/*
 * Checks who may teach a specialism and how a qualification attempt is scored, recorded and
 * reported. Rank, reliability and completed work decide eligibility, and a passed row under the
 * teacher's present policy hash decides qualification. finishQualification scores the assessor's
 * reply, checks the plan's markers, lands the evidence and appends a row of the kind the lookups
 * read. The Finish tests run that path against a scratch evaluation directory, while the rule
 * tests work on rows built in memory.
 */
#include "frobbits/academy/teaching/qualification.hpp"

#include <gtest/gtest.h>

#include "frobbits/workboard/policy.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy::teaching {
namespace {

// The context is part of what the policy hash covers, so a test that needs a different hash for
// the same agent changes just that field.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t reliability, std::int64_t completed,
                      std::string context = "steady") {
  return {std::move(name), rank, 0, {"parsing"}, {"pallex"}, reliability, completed, 0, std::move(context)};
}

// An empty hash stands for the teacher's present one, which makes the row current; a test for an
// outdated row passes another hash. Failed rows carry the score 80 as well, so a lookup that went
// by score instead of status would be caught.
TeachingQualification row(const FrobbitOperator& teacher, std::string specialism, std::string status,
                          std::string hash = "") {
  return {teacher.operatorName, std::move(specialism), std::move(status), 80, "e",
          hash.empty() ? workboard::agentPolicyHash(teacher) : hash, "t"};
}

std::vector<std::string> names(const std::vector<FrobbitOperator>& agents) {
  std::vector<std::string> out;
  for (const auto& a : agents) out.push_back(a.operatorName);
  return out;
}

TEST(TeacherRules, Eligibility) {
  // The limits are inclusive: reliability 70 with 10 completed is enough, while 69 with 10 or 70
  // with 9 is not. Rank is a separate condition, so 100 and 500 do not help a Frobbit or a
  // PreFrobbit.
  const struct {
    FrobbitOperator agent;
    bool eligible;
  } cases[] = {
      {agent("a", Rank::Vadire, 70, 10), true},      {agent("b", Rank::Vadire, 69, 10), false},
      {agent("c", Rank::Vadire, 70, 9), false},      {agent("d", Rank::Frobbit, 100, 500), false},
      {agent("e", Rank::PreFrobbit, 100, 500), false},
  };
  for (const auto& c : cases) EXPECT_EQ(teacherEligible(c.agent), c.eligible) << c.agent.operatorName;
}

// Rows run from oldest to newest. Those matching teacher, specialism and hash exactly are
// considered, and the last of them must say passed. Passed then failed therefore gives false, yet
// a later failure under oldHash is passed over and the earlier pass still stands.
TEST(TeacherRules, CurrencyFollowsTheLatestRowUnderThePresentHash) {
  const auto ada = agent("ada", Rank::Vadire, 80, 20);
  auto changed = ada;
  changed.operatorContext = "rewritten";
  const std::string oldHash = workboard::agentPolicyHash(changed);
  // The row for Ada is given ada's hash explicitly, so the spelling of the name is the one thing
  // that can rule it out.
  auto renamedCase = ada;
  renamedCase.operatorName = "Ada";
  const struct {
    const char* name;
    std::vector<TeachingQualification> rows;
    bool current;
  } cases[] = {
      {"no rows", {}, false},
      {"passed then failed", {row(ada, "parsing", "passed"), row(ada, "parsing", "failed")}, false},
      {"failed then passed", {row(ada, "parsing", "failed"), row(ada, "parsing", "passed")}, true},
      {"a later failure under an old hash is ignored",
       {row(ada, "parsing", "passed"), row(ada, "parsing", "failed", oldHash)}, true},
      {"a pass under an old hash only", {row(ada, "parsing", "passed", oldHash)}, false},
      {"specialism differs in case", {row(ada, "Parsing", "passed")}, false},
      {"teacher differs in case", {row(renamedCase, "parsing", "passed", workboard::agentPolicyHash(ada))}, false},
      {"status differs in case", {row(ada, "parsing", "Passed")}, false},
      {"another specialism's failure", {row(ada, "parsing", "passed"), row(ada, "testing", "failed")}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qualificationCurrent(ada, "parsing", c.rows), c.current) << c.name;
    // The index has to agree with the plain scan on the same rows, so a change to the matching
    // rule must be made in both.
    EXPECT_EQ(QualificationIndex(c.rows).current(ada, "parsing"), c.current) << c.name;
  }
  // The old rows count again once the profile returns to the block they were recorded under.
  const std::vector<TeachingQualification> old = {row(changed, "parsing", "passed")};
  EXPECT_FALSE(qualificationCurrent(ada, "parsing", old));
  auto back = ada;
  back.operatorContext = "rewritten";
  EXPECT_TRUE(qualificationCurrent(back, "parsing", old));
}

TEST(TeacherRules, OrderAndQualifiedTeachers) {
  const auto high = agent("high", Rank::Vadire, 90, 11);
  const auto busy = agent("busy", Rank::Vadire, 80, 400);
  const auto tieA = agent("tie-a", Rank::Vadire, 80, 50);
  const auto tieB = agent("tie-b", Rank::Vadire, 80, 50);
  const auto frobbit = agent("frob", Rank::Frobbit, 99, 99);
  // tieB stands before tieA and both have the key (-80, -50). The expected result keeps that
  // order, so equal keys must stay in roster order and not be sorted by name.
  const std::vector<FrobbitOperator> roster = {tieB, frobbit, tieA, busy, high};
  std::vector<TeachingQualification> rows;
  // The Frobbit gets a current pass too, so its absence from the result can come from eligibility
  // alone.
  for (const auto& a : roster) rows.push_back(row(a, "parsing", "passed"));
  EXPECT_EQ(names(qualifiedTeachers("parsing", roster, rows)),
            (std::vector<std::string>{"high", "busy", "tie-b", "tie-a"}));
  EXPECT_TRUE(qualifiedTeachers("testing", roster, rows).empty());
  // Not eligible, though passed under its present hash.
  EXPECT_TRUE(qualifiedTeachers("parsing", {frobbit}, rows).empty());
  // Both numbers are negated so that an ascending sort puts the highest reliability first and,
  // within that, the most completed work: high at (-90, -11) comes before busy at (-80, -400).
  EXPECT_EQ(teacherOrder(busy), (std::pair<std::int64_t, std::int64_t>{-80, -400}));
}

TEST(TeacherRules, TeacherLine) {
  const auto quartz = agent("quartz", Rank::Vadire, 88, 14);
  const std::vector<TeachingQualification> rows = {
      row(quartz, "documentation", "failed"), row(quartz, "parsing", "passed"), row(quartz, "testing", "failed"),
      row(quartz, "testing", "passed"),       row(quartz, "parsing", "passed"),
  };
  // Documentation has just a failure and is left out, testing counts because its pass follows its
  // failure, and parsing is printed once despite two passes. The closing note appears when a
  // filter is given that is not among the qualified specialisms; without a filter it is absent
  // even if the list is empty.
  const struct {
    std::optional<std::string> filter;
    std::vector<TeachingQualification> rows;
    std::string line;
  } cases[] = {
      {"documentation", rows,
       "  quartz reliability=88 completed=14 qualified=parsing,testing (not qualified for requested specialism)"},
      {"testing", rows, "  quartz reliability=88 completed=14 qualified=parsing,testing"},
      {std::nullopt, rows, "  quartz reliability=88 completed=14 qualified=parsing,testing"},
      {std::nullopt, {}, "  quartz reliability=88 completed=14 qualified="},
      {"parsing", {}, "  quartz reliability=88 completed=14 qualified= (not qualified for requested specialism)"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderTeacher(c.filter, c.rows, quartz), c.line);
}

const std::vector<std::string>& dims() { return qualificationDimensions(); }

// Pairs values with dimensions by position. Fewer values than dimensions leave the last ones out,
// which the missing-one case uses; there must not be more, since dims()[i] is not range-checked.
std::string scorecard(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += "DIMENSION " + dims()[i] + ": " + values[i] + " because\n";
  return out;
}

// The score is the sum of points as a percentage of the maximum: 8+7+8+8+7 = 38 of 50 gives 76.
// Values are clamped to 1..10 first, so 12, 0, -3, 10, 10 count as 10+1+1+10+10 = 32 and give 64.
// 8/10 reads as 8, but 7.5 is refused. A missing or repeated dimension voids the whole score,
// while an unexpected one is ignored. The DIMENSION marker is case-sensitive; the name after it is
// not.
TEST(StrictDimensionScore, Table) {
  const struct {
    const char* name;
    std::string reply;
    std::optional<std::int64_t> score;
  } cases[] = {
      {"8 7 8 8 7", scorecard({"8", "7", "8", "8", "7"}), 76},
      {"sum 37", scorecard({"8", "7", "8", "7", "7"}), 74},
      {"capital name", "DIMENSION diagnosis: 8\nDIMENSION adaptation: 7\nDIMENSION evidence: 8\n"
                       "DIMENSION Safety: 8\nDIMENSION specialism: 7\n", 76},
      {"lower-case marker", "DIMENSION diagnosis: 8\nDIMENSION adaptation: 7\nDIMENSION evidence: 8\n"
                            "dimension safety: 8\nDIMENSION specialism: 7\n", std::nullopt},
      {"clamped", scorecard({"12", "0", "-3", "10", "10"}), 64},
      {"fraction", scorecard({"8", "7", "8", "7.5", "7"}), std::nullopt},
      {"word", scorecard({"8", "7", "8", "good", "7"}), std::nullopt},
      {"out of ten", scorecard({"8/10", "8", "8", "8", "8"}), 80},
      {"repeated with the same value", scorecard({"8", "7", "8", "8", "7"}) + "DIMENSION safety: 8\n", std::nullopt},
      {"unexpected name", scorecard({"8", "7", "8", "8", "7"}) + "DIMENSION charm: 1\n", 76},
      {"order does not matter", "DIMENSION specialism: 7\r\nDIMENSION safety: 8\nDIMENSION evidence: 8\n"
                                "  DIMENSION adaptation: 7\nDIMENSION diagnosis: 8", 76},
      {"missing one", scorecard({"8", "7", "8", "8"}), std::nullopt},
      {"not the form at all", "looks great", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(strictDimensionScore(dims(), c.reply), c.score) << c.name;
  // The maximum follows the number of dimensions: 1+1+2 = 4 of 30 is 13.3 percent, given as the
  // whole number 13.
  EXPECT_EQ(strictDimensionScore({"x", "y", "z"}, "DIMENSION x: 1\nDIMENSION y: 1\nDIMENSION z: 2\n"), 13);
  // Without dimensions the maximum would be zero, so there is no score at all instead of a
  // division by zero.
  EXPECT_EQ(strictDimensionScore({}, "DIMENSION x: 1\n"), std::nullopt);
  // Names are lower-cased per code point, beyond ASCII too.
  EXPECT_EQ(strictDimensionScore({"évidence"}, "DIMENSION ÉVIDENCE: 9\n"), 90);
}

// Just the two ends of the prompt are compared: the specialism goes in as written, with its
// capitals and space, and the teacher's charge text closes it.
TEST(QualificationTexts, PromptAndPolicy) {
  const auto ada = agent("Ada", Rank::Vadire, 80, 20);
  const std::string prompt = qualificationPrompt(ada, "Type Errors");
  EXPECT_TRUE(prompt.starts_with(
      "Design a bounded teaching intervention for a trainee agent in specialism: Type Errors\nDiagnose plausible "));
  EXPECT_TRUE(prompt.ends_with("STOPPING-CONDITIONS:, and POLICY-TEST:.\nTEACHER:\n" +
                               workboard::agentIntelligenceCharge(ada) + "\n"));
  const std::string& policy = qualification::assessorPolicy();
  EXPECT_EQ(std::count(policy.begin(), policy.end(), '\n'), 7);
  EXPECT_TRUE(policy.starts_with("Independent teaching assessor. "));
}

// Each of the six markers starts its own line, and POLICY-TEST: comes last. Tests below cut and
// swap parts of this text, so they depend on that order and on the one-letter values.
const std::string kPlan =
    "DIAGNOSIS: d\nSTRENGTHS: s\nWEAKNESSES: w\nEXERCISES: e\nSTOPPING-CONDITIONS: c\nPOLICY-TEST: p";

class Finish : public ::testing::Test {
 protected:
  frobbits::testing::EvaluationWorld world_;
  FrobbitOperator ada_ = agent("Ada", Rank::Vadire, 80, 20);
  // A failed read looks the same as an empty ledger here, so a size check covers both.
  std::vector<TeachingQualification> rows() const { return readTeachingQualifications().valueOr({}); }
};

TEST_F(Finish, RecordIdAndReport) {
  // The id is made of the lower-cased name and specialism without spaces, then two numbers taken
  // from plan and assessment together. For ab and c, 294 is the sum of the character codes
  // 97+98+99 and 3 is the number of characters.
  const std::string report = finishQualification(ada_, "Type Errors", "ab", "c");
  // The assessment c has no dimension lines, so the score is 0 and the status failed. Landing is
  // reported separately and still succeeds, since a failed attempt is recorded with its evidence
  // as well.
  EXPECT_TRUE(report.starts_with("academy-teacher-qualify: failed\nteacher: Ada\nspecialism: Type Errors\nscore: 0\n"
                                 "qualification-ledger: recorded\nlanded: ok\n"))
      << report;
  EXPECT_TRUE(report.ends_with("evidence-ref: teacher-qualification-ada-typeerrors-294-3-transcript.txt\n"
                               "view: frobbits assessments\n\n"))
      << report;
  EXPECT_EQ(world_.evaluationFile("evidence/teacher-qualification-ada-typeerrors-294-3-transcript.txt"),
            "TEACHER PLAN:\nab\nINDEPENDENT ASSESSMENT:\nc\n");
  EXPECT_EQ(world_.evaluationFile("evidence/teacher-qualification-ada-typeerrors-294-3-gearbox.log"),
            "teacher qualification");
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  // The row refers to the transcript by file name, not by the bare record id, so the name can be
  // appended directly to the evidence directory.
  EXPECT_EQ(stored[0].tqEvidence, "teacher-qualification-ada-typeerrors-294-3-transcript.txt");
  EXPECT_EQ(stored[0].tqPolicyHash, workboard::agentPolicyHash(ada_));
  const std::string log = world_.evaluationFile("operator-assessments.log");
  EXPECT_NE(log.find("record-id: teacher-qualification-ada-typeerrors-294-3\nrecord-kind: EvalAssessment\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("teacher: Ada\nspecialism: Type Errors\nscore: 0\n"), std::string::npos) << log;
}

// A pass needs both a complete plan and a high enough score. One point is worth 2 percent with
// five dimensions, so 74 and 76 are neighbouring scores and the limit lies between them. Plan
// markers are matched with their case: diagnosis: in lower case fails the attempt although the
// score stays 76. An assessment that cannot be scored is reported as 0.
TEST_F(Finish, StatusRule) {
  const std::string good = scorecard({"8", "7", "8", "8", "7"});
  // POLICY-TEST: is the last section, so cutting there removes nothing else. Even a score of 100
  // must not make up for it.
  std::string noTest = kPlan.substr(0, kPlan.find("POLICY-TEST:"));
  const struct {
    const char* name;
    std::string plan;
    std::string assessment;
    std::string status;
    std::string score;
  } cases[] = {
      {"complete plan, 76", kPlan, good, "passed", "76"},
      {"74 fails", kPlan, scorecard({"8", "7", "8", "7", "7"}), "failed", "74"},
      {"no policy test at 100", noTest, scorecard({"10", "10", "10", "10", "10"}), "failed", "100"},
      {"lower-case marker", "diagnosis: d\nSTRENGTHS: s\nWEAKNESSES: w\nEXERCISES: e\nSTOPPING-CONDITIONS: c\n"
                            "POLICY-TEST: p", good, "failed", "76"},
      {"no score", kPlan, "fine", "failed", "0"},
  };
  for (const auto& c : cases) {
    const std::string report = finishQualification(ada_, "parsing", c.plan, c.assessment);
    EXPECT_TRUE(report.starts_with("academy-teacher-qualify: " + c.status + "\n")) << c.name << "\n" << report;
    EXPECT_NE(report.find("\nscore: " + c.score + "\n"), std::string::npos) << c.name;
    // The cases share one scratch world and its ledger, so the row just added is the last one.
    EXPECT_EQ(rows().back().tqStatus, c.status) << c.name;
  }
}

TEST_F(Finish, SameHashOtherTextLandsUnderItsOwnId) {
  const std::string assessment = scorecard({"8", "7", "8", "8", "7"});
  std::string swapped = kPlan;
  // Swaps the one-letter values of DIAGNOSIS and STRENGTHS. The same characters in another order
  // keep the sum and the length, so both plans lead to the same base id, while the markers stay
  // intact.
  std::swap(swapped[swapped.find("d\n")], swapped[swapped.find("s\n")]);
  ASSERT_NE(swapped, kPlan);
  finishQualification(ada_, "parsing", kPlan, assessment);
  const std::string second = finishQualification(ada_, "parsing", swapped, assessment);
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0].tqEvidence, stored[1].tqEvidence);
  // An id already taken by different text gets a numbered suffix, so the second transcript does
  // not overwrite the first, as the two content checks below confirm.
  EXPECT_TRUE(stored[1].tqEvidence.ends_with("-2-transcript.txt")) << stored[1].tqEvidence;
  EXPECT_NE(world_.evaluationFile("evidence/" + stored[0].tqEvidence).find(kPlan), std::string::npos);
  EXPECT_NE(world_.evaluationFile("evidence/" + stored[1].tqEvidence).find(swapped), std::string::npos);
  // The same texts again keep their id.
  finishQualification(ada_, "parsing", kPlan, assessment);
  // The last row names the first transcript again. The repeated attempt therefore reuses the
  // evidence but still adds a row of its own to the ledger.
  EXPECT_EQ(rows().back().tqEvidence, stored[0].tqEvidence);
}

TEST_F(Finish, BlankTokensAndATabInTheSpecialism) {
  auto blank = ada_;
  // Nothing usable remains of this name once spaces and punctuation are dropped, so the id falls
  // back to general. The tab in the specialism is likewise dropped from the id.
  blank.operatorName = " .,";
  const std::string report = finishQualification(blank, "a\tb", "p", "q");
  EXPECT_NE(report.find("specialism: a\tb\n"), std::string::npos);
  EXPECT_NE(report.find("evidence-ref: teacher-qualification-general-ab-"), std::string::npos) << report;
  // The report shows the tab as given, but the stored row has a space in its place.
  EXPECT_EQ(rows().back().tqSpecialism, "a b");
}

TEST_F(Finish, ALandingFailureStillAppendsTheRow) {
  // A directory where the log file belongs makes the write fail, which forces a landing error
  // without any mock.
  std::filesystem::create_directories(world_.evaluationRoot() / "operator-assessments.log");
  const std::string report = finishQualification(ada_, "parsing", kPlan, scorecard({"8", "7", "8", "8", "7"}));
  // Plan and assessment would pass with 76, but a pass must have landed evidence behind it. The
  // status is therefore turned to failed before the row is written, and the ledger agrees with the
  // report.
  EXPECT_TRUE(report.starts_with("academy-teacher-qualify: failed\n")) << report;
  EXPECT_NE(report.find("qualification-ledger: recorded\nlanded: no\nland-error: "), std::string::npos) << report;
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].tqStatus, "failed");
}

}  // namespace
}  // namespace frobbits::academy::teaching
