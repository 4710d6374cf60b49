/*
 * Checks the text form and equality of the record and enumeration types, and the order of ranks.
 * The text form is Haskell-style record syntax, so the first tests compare exact strings,
 * including where parentheses, escapes and minus signs appear. The equality test pairs base
 * records with altered copies and puts each pair behind two closures, so that one loop can run
 * pairs of different types. The rank test covers which agent rank satisfies which required rank.
 */
#include "frobbits/types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace frobbits {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;
using corvane::textform::showList;

Firm exampleFirm() { return Firm{"a", "b", {"c", "d"}, 10, 14, 1}; }

SeedScenario scenario() { return SeedScenario{2, "batching policy", "p", {"s1"}, {}, {"anti"}, "routing"}; }

TEST(TypesTextForm, FirmWorkedExample) {
  const std::string form =
      R"(Firm {firmId = "a", firmManager = "b", firmMembers = ["c","d"], firmRevenue = 10, firmSpend = 14, )"
      R"(firmCompletedBounties = 1})";
  EXPECT_EQ(show(exampleFirm()), form);
  // A record is wrapped in parentheses only above precedence 10, the level at which it would be
  // the argument of a constructor; 10 itself leaves it bare.
  EXPECT_EQ(showAt(10, exampleFirm()), form);
  EXPECT_EQ(showAt(11, exampleFirm()), "(" + form + ")");
  std::string list;
  // Elements are joined by a comma without a space and stand without parentheses, as the brackets
  // already delimit them.
  showList(list, std::vector<Firm>{exampleFirm(), exampleFirm()});
  EXPECT_EQ(list, "[" + form + "," + form + "]");
}

TEST(TypesTextForm, NestedRecordsAndEither) {
  const SeedScenarioTurn turn{scenario(), "report", true, 1, 0, 2, {"g"}};
  const std::string failed = show(SeedScenarioAttempt{scenario(), Either<std::string, SeedScenarioTurn>::left("err")});
  EXPECT_TRUE(failed.ends_with(R"(, seedAttemptOutcome = Left "err"})")) << failed;
  // The record inside Right is a constructor argument and gets parentheses, while the string
  // inside Left needs none.
  const std::string done = show(SeedScenarioAttempt{scenario(), Either<std::string, SeedScenarioTurn>::right(turn)});
  EXPECT_TRUE(done.ends_with(", seedAttemptOutcome = Right (" + show(turn) + ")}")) << done;
  // The check above builds its expectation with show itself; this literal pins the start of the
  // nested form independently.
  EXPECT_NE(done.find(", seedAttemptOutcome = Right (SeedScenarioTurn {scenarioTurnScenario = SeedScenario {"),
            std::string::npos);

  const std::string seedTurn = show(SeedTurn{SeedQuestion{3, "q", "4", "arithmetic"}, "4", true});
  EXPECT_EQ(seedTurn,
            R"(SeedTurn {turnQuestion = SeedQuestion {seedNumber = 3, seedPrompt = "q", seedExpected = "4", )"
            R"(seedKind = "arithmetic"}, turnAnswer = "4", turnOk = True})");

  const std::string drill = show(DrillTurn{CompileDrill{"d", 1, "t", "e", "c", {}, {}}, "r", true, 0, 0, false, {}});
  EXPECT_NE(drill.find("drillTurnActionOk = True, drillTurnSignalsHit = 0"), std::string::npos);
  EXPECT_TRUE(drill.ends_with("drillTurnOnlineOk = False, drillTurnGearbox = []}"));
}

TEST(TypesTextForm, WorkboardRowOfEmptyTexts) {
  // Empty fields are written out as "" rather than left out, so all eight names appear.
  EXPECT_EQ(show(WorkboardRow{}),
            R"(WorkboardRow {rowJobId = "", rowStatus = "", rowUpdated = "", rowOperator = "", )"
            R"(rowResultRef = "", rowEvidenceRef = "", rowQuarnJobId = "", rowNotes = ""})");
}

TEST(TypesTextForm, EnumerationsAreBareAtEveryPrecedence) {
  // A name without arguments needs no parentheses at any precedence; -1 and 12 lie outside the
  // usual 0 to 11 and must not change that.
  for (int prec : {-1, 0, 6, 7, 10, 11, 12}) {
    EXPECT_EQ(showAt(prec, EvalRecordKind::EvalDrill), "EvalDrill");
    EXPECT_EQ(showAt(prec, Rank::Vadire), "Vadire");
    EXPECT_EQ(showAt(prec, SpendKind::SpendPowerup), "SpendPowerup");
  }
  const struct {
    EvalRecordKind kind;
    const char* name;
  } kinds[] = {{EvalRecordKind::EvalLeaderboard, "EvalLeaderboard"},
               {EvalRecordKind::EvalCompareSoft, "EvalCompareSoft"},
               {EvalRecordKind::EvalDispatch, "EvalDispatch"},
               {EvalRecordKind::EvalDrill, "EvalDrill"},
               {EvalRecordKind::EvalAssessment, "EvalAssessment"}};
  for (const auto& k : kinds) EXPECT_EQ(show(k.kind), k.name);
  EXPECT_EQ(show(std::vector<SpendKind>{SpendKind::SpendMirelantTurn, SpendKind::SpendScrapheapTurn}),
            "[SpendMirelantTurn,SpendScrapheapTurn]");
}

TEST(TypesTextForm, NumbersAndTextsInFields) {
  // The smallest 64-bit value has no positive counterpart, so a printer that negates first and
  // then writes the digits would overflow.
  FrobbitOperator op{"n", Rank::Frobbit, -5, {"x"}, {}, 100, 0, std::numeric_limits<std::int64_t>::min(), ""};
  const std::string form = show(op);
  // A field's value is shown at low precedence, so -5 has no parentheses; the same holds for -1
  // inside a score pair below.
  EXPECT_NE(form.find("operatorRank = Frobbit, operatorWallet = -5, "), std::string::npos) << form;
  EXPECT_NE(form.find("operatorFailed = -9223372036854775808, "), std::string::npos) << form;
  EXPECT_EQ(showAt(10, op), form);
  EXPECT_EQ(showAt(11, op), "(" + form + ")");

  OperatorAssessment assessment{"wemble", "criterion", "d", "drill", "", {{"a", 7}, {"b", -1}}, ""};
  EXPECT_NE(show(assessment).find(R"(assessmentScores = [("a",7),("b",-1)], )"), std::string::npos);
  assessment.assessmentScores.clear();
  EXPECT_NE(show(assessment).find("assessmentScores = [], "), std::string::npos);

  Powerup p{"id", "say \"hi\"", -3, "gimmick", "line one\nline two", true};
  const std::string powerup = show(p);
  EXPECT_NE(powerup.find(R"(powerupTitle = "say \"hi\"", powerupCost = -3, )"), std::string::npos) << powerup;
  // Inside a raw string \n is a backslash followed by an n, so this looks for the escaped line
  // feed; the search for '\n' below makes sure no real one is left.
  EXPECT_NE(powerup.find(R"("line one\nline two")"), std::string::npos);
  EXPECT_TRUE(powerup.ends_with("powerupGimmick = True}"));
  EXPECT_EQ(powerup.find('\n'), std::string::npos);

  const VadireBounty bounty{"b", "t", 12, 5, 2, "p", "a", {}};
  EXPECT_EQ(show(bounty),
            R"(VadireBounty {bountyId = "b", bountyTitle = "t", bountyMaxMirelantTurns = 12, bountyWinnerReward = 5, )"
            R"(bountyRunnerUpReward = 2, bountyPrompt = "p", bountyAcceptance = "a", bountySkills = []})");
  EXPECT_NE(show(Firm{"", "", {}, -2, 0, 0}).find(R"(firmId = "", firmManager = "", firmMembers = [], firmRevenue = -2)"),
            std::string::npos);
  std::string optouts;
  showList(optouts, std::vector<RouteOptout>{{"a", "b"}, {"c", "d"}});
  EXPECT_EQ(optouts,
            R"([RouteOptout {routeOptoutOption = "a", routeOptoutReason = "b"},)"
            R"(RouteOptout {routeOptoutOption = "c", routeOptoutReason = "d"}])");
}

// One row: two values of one type and whether they are equal.
struct EqualityCase {
  std::string name;
  bool expected;
  // std::function hides the compared type, so pairs of firms, drills and plain enumerations fit in
  // one vector.
  std::function<bool()> equal;
  // Held apart from equal so that != is run in its own right, not derived from the first answer.
  std::function<bool()> notEqual;
};

template <class T>
EqualityCase eqCase(std::string name, T a, T b, bool expected) {
  // Both lambdas copy the two values, so a row stays valid after the parameters are gone and
  // neither lambda depends on the other.
  return {std::move(name), expected, [a, b] { return a == b; }, [a, b] { return a != b; }};
}

// Equality must compare fields exactly as written. The pairs aim at shortcuts that could otherwise
// go unnoticed: comparing ids only, ignoring letter case, treating lists as sets, or leaving out a
// late field such as operatorContext.
TEST(TypesEquality, EdgeCases) {
  const FrobbitOperator op{"n", Rank::Frobbit, 5, {"a", "b"}, {"t"}, 70, 1, 2, "ctx"};
  // auto drops the const of op, so the copy can be edited while op stays the base for the other
  // variants.
  auto withContext = op;
  withContext.operatorContext = "ctx2";
  auto withName = op;
  withName.operatorName = "m";
  auto upperName = op;
  upperName.operatorName = "N";
  auto trailing = op;
  trailing.operatorName = "n ";
  auto reorderedSkills = op;
  reorderedSkills.operatorSkills = {"b", "a"};
  const CompileDrill drill{"d", 1, "t", "e", "c", {"x", "y"}, {}};
  auto drillReordered = drill;
  drillReordered.drillExpectedSignals = {"y", "x"};
  auto drillPrefix = drill;
  // A comparison that stops at the end of the shorter list would call {"x"} and {"x", "y"} equal.
  drillPrefix.drillExpectedSignals = {"x"};
  const OperatorAssessment assessment{"o", "a", "s", "k", "t", {{"a", 7}, {"b", -1}}, "e"};
  auto otherScore = assessment;
  otherScore.assessmentScores[1].second = -2;
  const SeedScenarioTurn turn{scenario(), "", false, 0, 0, 0, {}};
  // Left holds an empty text and Right a turn with an empty report and zero counters, so the side
  // itself must decide.
  const SeedScenarioAttempt failed{scenario(), Either<std::string, SeedScenarioTurn>::left("")};
  const SeedScenarioAttempt finished{scenario(), Either<std::string, SeedScenarioTurn>::right(turn)};
  const Powerup powerup{"p", "t", 1, "gimmick", "e", true};
  auto notGimmick = powerup;
  notGimmick.powerupGimmick = false;
  const Firm firm{"f", "A", {"c", "d"}, 1, 2, 3};
  auto firmReordered = firm;
  firmReordered.firmMembers = {"d", "c"};
  auto firmLowerManager = firm;
  firmLowerManager.firmManager = "a";
  const Firm single{"f", "A", {"a"}, 1, 2, 3};
  // Compared as sets, {"a"} and {"a", "a"} would be the same.
  const Firm repeated{"f", "A", {"a", "a"}, 1, 2, 3};
  const VadireBounty bounty{"b", "t", 12, 5, 2, "p", "a", {}};
  auto bountyReward = bounty;
  bountyReward.bountyWinnerReward = 6;
  const WorkboardRow row{"j", "open", "", "", "", "", "", "catalog-seed"};
  auto rowNotes = row;
  rowNotes.rowNotes = "catalog-seed; profile-applied";
  const DrillTurn drillTurn{drill, "r", true, 1, 0, true, {"g"}};
  auto drillTurnGearbox = drillTurn;
  drillTurnGearbox.drillTurnGearbox = {};

  const std::vector<EqualityCase> cases = {
      eqCase("same operator", op, op, true),
      eqCase("only operatorContext differs", op, withContext, false),
      eqCase("operatorName differs", op, withName, false),
      eqCase("letter case", op, upperName, false),
      eqCase("trailing blank", op, trailing, false),
      eqCase("skills reordered", op, reorderedSkills, false),
      eqCase("signals reordered", drill, drillReordered, false),
      eqCase("signals prefix", drill, drillPrefix, false),
      eqCase("empty lists equal", CompileDrill{}, CompileDrill{}, true),
      eqCase("one score differs", assessment, otherScore, false),
      eqCase("Left against Right", failed, finished, false),
      eqCase("both Right", finished, finished, true),
      eqCase("gimmick flag", powerup, notGimmick, false),
      eqCase("members reordered", firm, firmReordered, false),
      eqCase("members repeated", single, repeated, false),
      eqCase("manager case", firm, firmLowerManager, false),
      eqCase("bounty same id other reward", bounty, bountyReward, false),
      eqCase("row notes", row, rowNotes, false),
      eqCase("drill turn gearbox", drillTurn, drillTurnGearbox, false),
      eqCase("spend kinds", SpendKind::SpendPowerup, SpendKind::SpendPowerup, true),
      eqCase("spend kinds differ", SpendKind::SpendPowerup, SpendKind::SpendScrapheapTurn, false),
      eqCase("ranks", Rank::Vadire, Rank::Frobbit, false),
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.equal(), c.expected) << c.name;
    EXPECT_EQ(c.notEqual(), !c.equal()) << c.name;
  }
}

TEST(TypesRank, GateAndWeights) {
  const Rank ranks[] = {Rank::PreFrobbit, Rank::Frobbit, Rank::Vadire};
  // admitted[agent][required]
  const bool admitted[3][3] = {{true, false, false}, {true, true, false}, {true, true, true}};
  // An agent is admitted when its rank is at least the required one: row 1, Frobbit, admits for
  // PreFrobbit and Frobbit but not for Vadire.
  for (int a = 0; a < 3; ++a)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rankAdmits(ranks[a], ranks[r]), admitted[a][r]) << a << " " << r;
  EXPECT_EQ(rankWeight(Rank::PreFrobbit), 0);
  EXPECT_EQ(rankWeight(Rank::Frobbit), 1);
  EXPECT_EQ(rankWeight(Rank::Vadire), 2);
  std::vector<Rank> candidates = {Rank::Vadire, Rank::PreFrobbit, Rank::Frobbit, Rank::PreFrobbit};
  // The comparison must be strict: with <=, the two PreFrobbit entries would each come before the
  // other, which std::stable_sort does not allow.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](Rank x, Rank y) { return rankWeight(x) < rankWeight(y); });
  EXPECT_EQ(show(candidates), "[PreFrobbit,PreFrobbit,Frobbit,Vadire]");
}

}  // namespace
}  // namespace frobbits
