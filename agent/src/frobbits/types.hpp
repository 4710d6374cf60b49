#pragma once
// Frobbits.Types: the shared value records of the agent world (agents, jobs, workboard rows,
// benchmark tasks and attempts, route self-description entries, economy and firms).
// Plain values: construction checks nothing, fields stand in declaration order, and that order
// is the order of the text form (textform.hpp) and of equality. Every record is declared once
// below its struct; its text form, reader and `==` follow from that declaration.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/route_records.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/core/textread.hpp"

namespace frobbits {

using corvane::textform::Either;

// Agent status, lowest first. The underlying numbers 0, 1, 2 are the rank weights, and the
// declaration order is the order of the rank gate and of promotion.
CORVANE_ENUM(Rank, PreFrobbit, Frobbit, Vadire)

// The rank gate: an agent of rank `agent` may take work that requires `required` exactly
// when `required` is not above `agent`.
constexpr bool rankAdmits(Rank agent, Rank required) { return required <= agent; }
// Weight for ordering candidates, lower first: PreFrobbit 0, Frobbit 1, Vadire 2.
constexpr std::int64_t rankWeight(Rank rank) { return static_cast<std::int64_t>(rank); }

// The profile of one agent (one row of "agents.tsv").
struct FrobbitOperator {
  std::string operatorName;
  Rank operatorRank = Rank::PreFrobbit;
  std::int64_t operatorWallet = 0;
  std::vector<std::string> operatorSkills;
  std::vector<std::string> operatorTools;
  std::int64_t operatorReliability = 0;
  std::int64_t operatorCompleted = 0;
  std::int64_t operatorFailed = 0;
  std::string operatorContext;
};
CORVANE_RECORD(FrobbitOperator, operatorName, operatorRank, operatorWallet, operatorSkills, operatorTools,
               operatorReliability, operatorCompleted, operatorFailed, operatorContext)

// One job of the agent world: a catalogue job or one submitted to "world-jobs.tsv".
struct WorldJob {
  std::string jobId;
  std::string jobTitle;
  std::string jobStatus;
  Rank jobRequiredRank = Rank::PreFrobbit;
  std::vector<std::string> jobSkills;
  std::int64_t jobReward = 0;
  std::int64_t jobComputeBudget = 0;
  std::int64_t jobRisk = 0;
  std::string jobDeliverable;
};
CORVANE_RECORD(WorldJob, jobId, jobTitle, jobStatus, jobRequiredRank, jobSkills, jobReward, jobComputeBudget, jobRisk,
               jobDeliverable)

// The lifecycle row of one job on the workboard; an empty text means "none".
struct WorkboardRow {
  std::string rowJobId;
  std::string rowStatus;
  std::string rowUpdated;
  std::string rowOperator;
  std::string rowResultRef;
  std::string rowEvidenceRef;
  std::string rowQuarnJobId;
  std::string rowNotes;
};
CORVANE_RECORD(WorkboardRow, rowJobId, rowStatus, rowUpdated, rowOperator, rowResultRef, rowEvidenceRef,
               rowQuarnJobId, rowNotes)

// The outcome of one workboard job dispatched as a batch job.
struct WorkboardJobOutcome {
  std::string outcomeJobId;
  std::string outcomeQuarnJobId;
  std::string outcomeResult;
  std::string outcomeStatus;
};
CORVANE_RECORD(WorkboardJobOutcome, outcomeJobId, outcomeQuarnJobId, outcomeResult, outcomeStatus)

// The kind of an evaluation record. The names are stored in the records' "record-kind: "
// line, so they are a file format.
CORVANE_ENUM(EvalRecordKind, EvalLeaderboard, EvalCompareSoft, EvalDispatch, EvalDrill, EvalAssessment)

// A level-1 seed question with a single short answer.
struct SeedQuestion {
  std::int64_t seedNumber = 0;
  std::string seedPrompt;
  std::string seedExpected;
  std::string seedKind;
};
CORVANE_RECORD(SeedQuestion, seedNumber, seedPrompt, seedExpected, seedKind)

// A level-2 scenario, answered in sections by a deep ring.
struct SeedScenario {
  std::int64_t scenarioNumber = 0;
  std::string scenarioTitle;
  std::string scenarioPrompt;
  std::vector<std::string> scenarioExpectedSignals;
  std::vector<std::string> scenarioCoalescenceSignals;
  std::vector<std::string> scenarioAntiSignals;
  std::string scenarioKind;
};
CORVANE_RECORD(SeedScenario, scenarioNumber, scenarioTitle, scenarioPrompt, scenarioExpectedSignals,
               scenarioCoalescenceSignals, scenarioAntiSignals, scenarioKind)

// One challenge of the catalogue.
struct Challenge {
  std::string challengeId;
  std::string challengeTrack;
  std::string challengeTitle;
  std::string challengeStableSeed;
  std::int64_t challengeBudget = 0;
  std::int64_t challengeMaxScore = 0;
  std::int64_t challengeDifficultyBand = 0;
  std::string challengePrompt;
  std::vector<std::string> challengeEvidence;
  std::vector<std::string> challengeScoring;
};
CORVANE_RECORD(Challenge, challengeId, challengeTrack, challengeTitle, challengeStableSeed, challengeBudget,
               challengeMaxScore, challengeDifficultyBand, challengePrompt, challengeEvidence, challengeScoring)

// One staged compile drill: a broken source and its compiler error.
struct CompileDrill {
  std::string drillId;
  std::int64_t drillStage = 0;
  std::string drillTitle;
  std::string drillError;
  std::string drillBrokenCode;
  std::vector<std::string> drillExpectedSignals;
  std::vector<std::string> drillAntiSignals;
};
CORVANE_RECORD(CompileDrill, drillId, drillStage, drillTitle, drillError, drillBrokenCode, drillExpectedSignals,
               drillAntiSignals)

// One graded attempt at a seed question.
struct SeedTurn {
  SeedQuestion turnQuestion;
  std::string turnAnswer;
  bool turnOk = false;
};
CORVANE_RECORD(SeedTurn, turnQuestion, turnAnswer, turnOk)

// One graded attempt at a scenario. The hit fields are counts and are never clamped.
struct SeedScenarioTurn {
  SeedScenario scenarioTurnScenario;
  std::string scenarioTurnReport;
  bool scenarioTurnStructureOk = false;
  std::int64_t scenarioTurnSignalsHit = 0;
  std::int64_t scenarioTurnCoalescenceHits = 0;
  std::int64_t scenarioTurnAntiHits = 0;
  std::vector<std::string> scenarioTurnGearbox;
};
CORVANE_RECORD(SeedScenarioTurn, scenarioTurnScenario, scenarioTurnReport, scenarioTurnStructureOk,
               scenarioTurnSignalsHit, scenarioTurnCoalescenceHits, scenarioTurnAntiHits, scenarioTurnGearbox)

// An attempt at a scenario: the error text of a failed model run, or the graded turn.
struct SeedScenarioAttempt {
  SeedScenario seedAttemptScenario;
  Either<std::string, SeedScenarioTurn> seedAttemptOutcome = Either<std::string, SeedScenarioTurn>::left("");
};
CORVANE_RECORD(SeedScenarioAttempt, seedAttemptScenario, seedAttemptOutcome)

// One graded attempt at a compile drill.
struct DrillTurn {
  CompileDrill drillTurnDrill;
  std::string drillTurnReply;
  bool drillTurnActionOk = false;
  std::int64_t drillTurnSignalsHit = 0;
  std::int64_t drillTurnAntiHits = 0;
  bool drillTurnOnlineOk = false;
  std::vector<std::string> drillTurnGearbox;
};
CORVANE_RECORD(DrillTurn, drillTurnDrill, drillTurnReply, drillTurnActionOk, drillTurnSignalsHit, drillTurnAntiHits,
               drillTurnOnlineOk, drillTurnGearbox)

// The soft judge's verdict on a shallow against a deep report.
struct SeedSoftAssessment {
  SeedScenario softAssessmentScenario;
  std::string softAssessmentReport;
  std::string softAssessmentWinner;
};
CORVANE_RECORD(SeedSoftAssessment, softAssessmentScenario, softAssessmentReport, softAssessmentWinner)

// One qualitative assessment of an agent's work; scores are (dimension, score) in judged order.
struct OperatorAssessment {
  std::string assessmentOperator;
  std::string assessmentAssessor;
  std::string assessmentSubjectId;
  std::string assessmentSubjectKind;
  std::string assessmentStamp;
  std::vector<std::pair<std::string, std::int64_t>> assessmentScores;
  std::string assessmentEvidenceRef;
};
CORVANE_RECORD(OperatorAssessment, assessmentOperator, assessmentAssessor, assessmentSubjectId, assessmentSubjectKind,
               assessmentStamp, assessmentScores, assessmentEvidenceRef)

// One entry of a program's route self-description. `routePrecog` is the source text of a
// predicate on the command's output; nothing evaluates it.
// The two route records read back from their text form through the engine (textread.hpp):
// readsPrec<VerifiedRoute>(prec, text) and readList<VerifiedRoute>(text) give the readings with
// the rest, readPrec / readListPrec embed them in a larger reader, and readWhole<VerifiedRoute>
// takes a whole input (only white space may follow).
using VerifiedRoute = corvane::routes::VerifiedRoute;
// A command that the route self-description leaves out of automatic verification.
using RouteOptout = corvane::routes::RouteOptout;

// The metered actions that have a price.
CORVANE_ENUM(SpendKind, SpendMirelantTurn, SpendCompileAttempt, SpendDeepRingTurn, SpendOutsourceSubjob,
             SpendScrapheapTurn, SpendPowerup)

// One item of the powerup shop.
struct Powerup {
  std::string powerupId;
  std::string powerupTitle;
  std::int64_t powerupCost = 0;
  std::string powerupKind;
  std::string powerupEffect;
  bool powerupGimmick = false;
};
CORVANE_RECORD(Powerup, powerupId, powerupTitle, powerupCost, powerupKind, powerupEffect, powerupGimmick)

// One coding bounty for agents of rank Vadire.
struct VadireBounty {
  std::string bountyId;
  std::string bountyTitle;
  std::int64_t bountyMaxMirelantTurns = 0;
  std::int64_t bountyWinnerReward = 0;
  std::int64_t bountyRunnerUpReward = 0;
  std::string bountyPrompt;
  std::string bountyAcceptance;
  std::vector<std::string> bountySkills;
};
CORVANE_RECORD(VadireBounty, bountyId, bountyTitle, bountyMaxMirelantTurns, bountyWinnerReward, bountyRunnerUpReward,
               bountyPrompt, bountyAcceptance, bountySkills)

// One firm of agents: its manager, its other members and its money.
struct Firm {
  std::string firmId;
  std::string firmManager;
  std::vector<std::string> firmMembers;
  std::int64_t firmRevenue = 0;
  std::int64_t firmSpend = 0;
  std::int64_t firmCompletedBounties = 0;
};
CORVANE_RECORD(Firm, firmId, firmManager, firmMembers, firmRevenue, firmSpend, firmCompletedBounties)

}  // namespace frobbits
