#pragma once
// CorvaneAgent.EffectsRing: a composition of command invocations (charges) in nested layers.
// Each layer runs an inject charge, a selection of its leaves and a conjunction, then its inner
// ring, down to one base charge; every charge gets excerpts of the earlier outputs in its note.
// The ring runs nothing itself: the caller hands `runEffectsRing` a charge runner. The self
// check behind `corvane-agent effects-ring-check` validates fixed sample rings and models the
// stage order without running anything.
//
// Values own their fields; a layer owns its inner ring (deep copy, deep equality). Text forms,
// readers and equality come from the declarations below (corvane/core/textform.hpp).
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "corvane/core/textform.hpp"

namespace corvaneagent {

using corvane::textform::Boxed;
using corvane::textform::Either;
using corvane::textform::Unit;

// One command invocation; the run rewrites `ecNote` with the earlier outputs before it runs.
struct EffectsCharge {
  std::string ecOption;
  std::vector<std::string> ecArgs;
  std::string ecNote;
};
CORVANE_RECORD(EffectsCharge, ecOption, ecArgs, ecNote)

// Which leaves of a layer run: all of them, or the one at an index counted from 0.
struct BranchAll {};
CORVANE_POSITIONAL(BranchAll)
struct BranchOne {
  std::int64_t index = 0;
};
CORVANE_POSITIONAL(BranchOne, index)
using BranchSel = std::variant<BranchAll, BranchOne>;

// The innermost ring: its charge runs last.
struct EffectsBase {
  EffectsCharge charge;
};
CORVANE_POSITIONAL(EffectsBase, charge)

struct EffectsLayer;
// A ring: a base charge, or a layer that owns its inner ring.
using EffectsRing = std::variant<EffectsBase, Boxed<EffectsLayer>>;

struct EffectsLayer {
  std::int64_t erDepth = 0;  // must be positive; nothing else reads it
  EffectsCharge erInject;
  std::vector<EffectsCharge> erLeaves;
  BranchSel erBranch;
  EffectsCharge erConjunction;
  EffectsRing erNext;
};
CORVANE_RECORD(EffectsLayer, erDepth, erInject, erLeaves, erBranch, erConjunction, erNext)

// What running one charge produced; the runner chooses `erKind`, the ring never reads it.
struct EffectsResult {
  std::string erKind;
  std::string erOutput;
};
CORVANE_RECORD(EffectsResult, erKind, erOutput)

// One step of a run: the stage, the charge as the runner received it, and its result.
struct EffectsStep {
  std::string esStage;
  EffectsCharge esCharge;
  EffectsResult esResult;
};
CORVANE_RECORD(EffectsStep, esStage, esCharge, esResult)

// A whole run; `etFinal` is the output of the base step.
struct EffectsTrace {
  std::vector<EffectsStep> etSteps;
  std::string etFinal;
};
CORVANE_RECORD(EffectsTrace, etSteps, etFinal)

// Why a ring is refused, in this order.
struct RingDepthNonPositive {
  std::int64_t depth = 0;
};
CORVANE_POSITIONAL(RingDepthNonPositive, depth)
struct RingEmptyLeaves {};
CORVANE_POSITIONAL(RingEmptyLeaves)
struct RingBadBranch {
  std::int64_t index = 0;
  std::int64_t leafCount = 0;
};
CORVANE_POSITIONAL(RingBadBranch, index, leafCount)
struct RingDepthExceedsBound {
  std::int64_t layers = 0;
  std::int64_t bound = 0;
};
CORVANE_POSITIONAL(RingDepthExceedsBound, layers, bound)
// Exists for equality and text forms only; nothing produces it.
struct RingMalformed {
  std::string message;
};
CORVANE_POSITIONAL(RingMalformed, message)
using RingError = std::variant<RingDepthNonPositive, RingEmptyLeaves, RingBadBranch, RingDepthExceedsBound, RingMalformed>;

// Validation: the first error, or success.
using RingValidation = Either<RingError, Unit>;
// Branch selection: the selected leaves in order, or the error.
using BranchSelection = Either<RingError, std::vector<EffectsCharge>>;
// Runs one charge. A failure is thrown; the ring lets it through unchanged.
using ChargeRunner = std::function<EffectsResult(const EffectsCharge&)>;

// The largest number of layers a valid ring may have.
inline constexpr std::int64_t maxEffectsDepth = 8;

EffectsRing effectsBase(EffectsCharge charge);
EffectsRing effectsLayer(EffectsLayer layer);
// The layer of `ring`, or nullptr for a base ring.
const EffectsLayer* layerOf(const EffectsRing& ring);

// Per layer, outermost first: depth, empty leaves, the bound, the branch.
RingValidation validateEffectsRing(const EffectsRing& ring);
BranchSelection selectBranches(const BranchSel& branch, const std::vector<EffectsCharge>& leaves);
// With priors, the note becomes "EFFECTS_RING_PRIORS", "prior-N: " and the first 200 code
// points of each prior, "EFFECTS_RING_NOTE" and the old note, each line ended by a line feed.
EffectsCharge annotateCharge(const std::vector<std::string>& priors, const EffectsCharge& charge);
// Validates, then runs every charge one at a time in step order. The runner is never called
// for an invalid ring; a runner failure ends the run and reaches the caller unchanged.
Either<RingError, EffectsTrace> runEffectsRing(const ChargeRunner& runner, const EffectsRing& ring);
// The run of an already validated ring, with the prior outputs gathered so far. A selection
// that fails all the same is a broken invariant, thrown as std::logic_error.
EffectsTrace induct(const ChargeRunner& runner, const std::vector<std::string>& priors, const EffectsRing& ring);

// --- the self check ---

// The validation, branch selection and stage listing that the checks call. The program uses
// the real ones; tests hand in faulty ones to see each failure text.
struct EffectsRingCheckOps {
  std::function<RingValidation(const EffectsRing&)> validate = validateEffectsRing;
  std::function<BranchSelection(const BranchSel&, const std::vector<EffectsCharge>&)> select = selectBranches;
  // Empty: `stageNames` over `select`.
  std::function<std::vector<std::string>(const EffectsRing&)> stages;
};

// A check result: a failure text (Left) or a success text (Right).
using CheckResult = Either<std::string, std::string>;

// The sample charges and rings of the self check.
EffectsCharge sampleBaseCharge();
EffectsRing sampleBaseRing();
EffectsRing depthZeroRing();
EffectsRing emptyLeavesRing();
EffectsRing oneLeafRing();
EffectsRing oneLayerRing();
EffectsRing nestedRing();
EffectsRing branchRing();
EffectsRing unboundedRing();

// The stage names of a validated ring in run order; a failing selection is a broken invariant,
// thrown as std::logic_error carrying the shown error.
std::vector<std::string> stageNames(const EffectsRing& ring, const EffectsRingCheckOps& ops = {});
// The shown error alone (Left), or the stage names (Right).
Either<std::string, std::vector<std::string>> pureMockStages(const EffectsRing& ring,
                                                             const EffectsRingCheckOps& ops = {});
CheckResult pureSelfCheck(const EffectsRingCheckOps& ops = {});
CheckResult effectsRingInductionCheck(const EffectsRingCheckOps& ops = {});
// The text `effects-ring-check` prints, without the line feed that printing adds.
std::string effectsRingSelfCheck(const EffectsRingCheckOps& ops = {});

}  // namespace corvaneagent
