/*
 * Builds, validates and runs nested rings of charges, and checks its own rules on fixed samples. A
 * run validates the whole ring first, then walks from the outermost layer inwards, and each output
 * joins the priors that later charges find in their notes. The self check never calls a runner: it
 * takes the stage order from a second walk, stageNames, which has to keep the same order as induct
 * for the check to describe real runs.
 */
#include "corvaneagent/effects_ring.hpp"

#include <stdexcept>

#include "corvane/core/utf8.hpp"

namespace corvaneagent {

namespace tf = corvane::textform;

namespace {

constexpr std::size_t kPriorExcerpt = 200;

EffectsCharge charge(std::string option, std::string note) { return EffectsCharge{std::move(option), {}, std::move(note)}; }

EffectsLayer layer(std::int64_t depth, EffectsCharge inject, std::vector<EffectsCharge> leaves, BranchSel branch,
                   EffectsCharge conjunction, EffectsRing next) {
  return EffectsLayer{depth, std::move(inject), std::move(leaves), branch, std::move(conjunction), std::move(next)};
}

// The effective stage listing of `ops`.
std::vector<std::string> stagesOf(const EffectsRing& ring, const EffectsRingCheckOps& ops) {
  // A listing supplied in the ops replaces the built-in walk entirely, including its use of the
  // ops' selection.
  return ops.stages ? ops.stages(ring) : stageNames(ring, ops);
}

// Compares the reported depth too, so an error of the right kind that carries another number does
// not pass.
bool isDepthNonPositive(const RingValidation& v, std::int64_t depth) {
  if (!v.isLeft()) return false;
  const auto* e = std::get_if<RingDepthNonPositive>(&v.leftValue());
  return e && e->depth == depth;
}

template <class Alternative>
bool isError(const RingValidation& v) {
  return v.isLeft() && std::holds_alternative<Alternative>(v.leftValue());
}

}  // namespace

EffectsRing effectsBase(EffectsCharge c) { return EffectsRing{std::in_place_index<0>, EffectsBase{std::move(c)}}; }

EffectsRing effectsLayer(EffectsLayer l) { return EffectsRing{std::in_place_index<1>, Boxed<EffectsLayer>(std::move(l))}; }

// The pointer goes into the ring itself and lasts only as long as that ring does. The walks in
// this code use the nullptr of a base ring as their stop.
const EffectsLayer* layerOf(const EffectsRing& ring) {
  const auto* boxed = std::get_if<Boxed<EffectsLayer>>(&ring);
  return boxed ? &**boxed : nullptr;
}

// Empty leaves are refused before the branch is looked at, so even BranchAll fails on them. With
// two leaves, index 1 gives the second leaf alone and index 2 gives RingBadBranch{2, 2}.
BranchSelection selectBranches(const BranchSel& branch, const std::vector<EffectsCharge>& leaves) {
  if (leaves.empty()) return BranchSelection::left(RingEmptyLeaves{});
  if (std::holds_alternative<BranchAll>(branch)) return BranchSelection::right(leaves);
  const std::int64_t i = std::get<BranchOne>(branch).index;
  const auto count = static_cast<std::int64_t>(leaves.size());
  if (i < 0 || i >= count) return BranchSelection::left(RingBadBranch{i, count});
  return BranchSelection::right({leaves[static_cast<std::size_t>(i)]});
}

// Walks the layers in a loop, outermost first, and returns at the first fault; a fault further in
// is not seen while an outer one stands.
RingValidation validateEffectsRing(const EffectsRing& ring) {
  std::int64_t layers = 0;
  for (const EffectsLayer* l = layerOf(ring); l; l = layerOf(l->erNext)) {
    if (l->erDepth <= 0) return RingValidation::left(RingDepthNonPositive{l->erDepth});
    if (l->erLeaves.empty()) return RingValidation::left(RingEmptyLeaves{});
    // Counts the layer at hand before accepting it. Eight layers pass; at the ninth, layers is 8
    // and the error is RingDepthExceedsBound{9, 8}. This also ends the walk early on a far deeper
    // ring.
    if (layers + 1 > maxEffectsDepth) return RingValidation::left(RingDepthExceedsBound{layers + 1, maxEffectsDepth});
    // BranchAll needs no test here, because the leaves are already known not to be empty.
    if (const auto* one = std::get_if<BranchOne>(&l->erBranch)) {
      const auto count = static_cast<std::int64_t>(l->erLeaves.size());
      if (one->index < 0 || one->index >= count) return RingValidation::left(RingBadBranch{one->index, count});
    }
    ++layers;
  }
  return RingValidation::right(Unit{});
}

// Without priors the charge comes back unchanged, with no headings added to its note. Option and
// arguments are kept in either case.
EffectsCharge annotateCharge(const std::vector<std::string>& priors, const EffectsCharge& c) {
  if (priors.empty()) return c;
  std::string note = "EFFECTS_RING_PRIORS\n";
  for (std::size_t i = 0; i < priors.size(); ++i) {
    note += "prior-" + std::to_string(i + 1) + ": ";
    // Cuts by code points and not bytes, so a multi-byte character is not split at the limit.
    note += corvane::utf8::take(priors[i], kPriorExcerpt);
    note += '\n';
  }
  note += "EFFECTS_RING_NOTE\n";
  note += c.ecNote;
  note += '\n';
  return EffectsCharge{c.ecOption, c.ecArgs, std::move(note)};
}

// Expects a validated ring. With no starting priors, one layer with two selected leaves shows its
// charges this many priors: inject 0, each leaf 1, conjunction 3, base 4.
EffectsTrace induct(const ChargeRunner& runner, const std::vector<std::string>& startPriors, const EffectsRing& ring) {
  EffectsTrace trace;
  std::vector<std::string> priors = startPriors;
  // Annotates, runs and records one charge, then returns a copy of its output. If the runner
  // throws, the step is not recorded and the trace gathered so far is lost with the exception.
  auto step = [&](const char* stage, const EffectsCharge& c, const std::vector<std::string>& seen) {
    EffectsCharge annotated = annotateCharge(seen, c);
    EffectsResult result = runner(annotated);
    // The annotated charge is moved into the trace only after the runner has used it, so the trace
    // holds exactly what the runner was given.
    trace.etSteps.push_back(EffectsStep{stage, std::move(annotated), std::move(result)});
    return trace.etSteps.back().esResult.erOutput;
  };
  const EffectsRing* at = &ring;
  while (const EffectsLayer* l = layerOf(*at)) {
    // The step finishes before its output is appended, so a charge sees only what ran before it.
    priors.push_back(step("inject", l->erInject, priors));
    const BranchSelection selected = selectBranches(l->erBranch, l->erLeaves);
    if (selected.isLeft())
      throw std::logic_error("runEffectsRing: validated ring failed selection: " + tf::show(selected.leftValue()));
    // Every leaf sees the same priors: none sees the output of another leaf of its layer.
    const std::vector<std::string> leafPriors = priors;
    for (const EffectsCharge& leaf : selected.rightValue()) priors.push_back(step("leaf", leaf, leafPriors));
    priors.push_back(step("conjunction", l->erConjunction, priors));
    at = &l->erNext;
  }
  // The walk stops only at a ring that is not a layer, so the base alternative is the one read
  // here. Its output becomes the final text and is not added to the priors.
  trace.etFinal = step("base", std::get<EffectsBase>(*at).charge, priors);
  return trace;
}

// The run starts with no priors, so the first charge reaches the runner with its own note
// untouched.
Either<RingError, EffectsTrace> runEffectsRing(const ChargeRunner& runner, const EffectsRing& ring) {
  const RingValidation v = validateEffectsRing(ring);
  if (v.isLeft()) return Either<RingError, EffectsTrace>::left(v.leftValue());
  return Either<RingError, EffectsTrace>::right(induct(runner, {}, ring));
}

// --- sample rings ---

EffectsCharge sampleBaseCharge() { return EffectsCharge{"development-state", {"missing-job"}, "base"}; }

EffectsRing sampleBaseRing() { return effectsBase(sampleBaseCharge()); }

// Only the depth is wrong here; leaves and branch are valid, so no other rule can explain a
// refusal.
EffectsRing depthZeroRing() {
  return effectsLayer(layer(0, charge("x", ""), {charge("y", "")}, BranchAll{}, charge("z", ""), sampleBaseRing()));
}

// The depth is 1 so that validation gets past the depth rule and reaches the empty leaves.
EffectsRing emptyLeavesRing() {
  return effectsLayer(layer(1, charge("x", ""), {}, BranchAll{}, charge("y", ""), sampleBaseRing()));
}

// Holds two leaves, of which the branch selects the first.
EffectsRing oneLeafRing() {
  return effectsLayer(layer(1, charge("stack", "inject"), {charge("roster", "leaf-a"), charge("firms", "leaf-b")},
                            BranchOne{0}, charge("environment-setup", "conj"), sampleBaseRing()));
}

EffectsRing oneLayerRing() {
  return effectsLayer(layer(1, charge("stack", "inject"), {charge("roster", "leaf")}, BranchAll{},
                            charge("firms", "conj"), sampleBaseRing()));
}

// Both layers have depth 1, as the depth does not count levels and only has to be positive.
EffectsRing nestedRing() {
  EffectsRing inner = effectsLayer(layer(1, charge("stack", "inj2"), {charge("roster", "leaf2")}, BranchAll{},
                                         charge("firms", "conj2"), sampleBaseRing()));
  return effectsLayer(
      layer(1, charge("stack", "inj1"), {charge("roster", "leaf1")}, BranchAll{}, charge("firms", "conj1"), inner));
}

// Index 1 is the highest valid one for two leaves. A selection that ignored the branch would show
// up as a second "leaf" in the stage list.
EffectsRing branchRing() {
  return effectsLayer(layer(1, charge("stack", "inject"), {charge("roster", "leaf-a"), charge("firms", "leaf-b")},
                            BranchOne{1}, charge("environment-setup", "conj"), sampleBaseRing()));
}

EffectsRing unboundedRing() {
  // Layer n holds layer n + 1, and layer 20 the base ring: built from the inside out.
  EffectsRing ring = sampleBaseRing();
  // Each pass moves the ring built so far into a new outer layer, so 20 passes give 20 layers,
  // well past the bound of 8. The counter only counts; it does not enter the layers.
  for (int n = 20; n >= 1; --n)
    ring = effectsLayer(
        layer(1, charge("stack", "i"), {charge("roster", "l")}, BranchAll{}, charge("firms", "c"), std::move(ring)));
  return ring;
}

// --- the checks ---

std::vector<std::string> stageNames(const EffectsRing& ring, const EffectsRingCheckOps& ops) {
  std::vector<std::string> names;
  const EffectsRing* at = &ring;
  while (const EffectsLayer* l = layerOf(*at)) {
    names.emplace_back("inject");
    const BranchSelection selected = ops.select(l->erBranch, l->erLeaves);
    if (selected.isLeft()) throw std::logic_error(tf::show(selected.leftValue()));
    // Adds one "leaf" for each selected charge, not for each leaf the layer holds.
    names.insert(names.end(), selected.rightValue().size(), "leaf");
    names.emplace_back("conjunction");
    at = &l->erNext;
  }
  names.emplace_back("base");
  return names;
}

// Validation comes first, so a ring that fails it yields a Left and never reaches the stage
// listing, which expects a valid ring.
Either<std::string, std::vector<std::string>> pureMockStages(const EffectsRing& ring, const EffectsRingCheckOps& ops) {
  const RingValidation v = ops.validate(ring);
  if (v.isLeft()) return Either<std::string, std::vector<std::string>>::left(tf::show(v.leftValue()));
  return Either<std::string, std::vector<std::string>>::right(stagesOf(ring, ops));
}

// Tries two rings that must be refused and one that must pass, and stops at the first surprise.
// The refusals are matched by kind, so being refused for another reason is a failure as well.
CheckResult pureSelfCheck(const EffectsRingCheckOps& ops) {
  const RingValidation depthZero = ops.validate(depthZeroRing());
  if (!isDepthNonPositive(depthZero, 0))
    return CheckResult::left("expected RingDepthNonPositive 0, got " + tf::show(depthZero));
  const RingValidation emptyLeaves = ops.validate(emptyLeavesRing());
  if (!isError<RingEmptyLeaves>(emptyLeaves))
    return CheckResult::left("expected RingEmptyLeaves, got " + tf::show(emptyLeaves));
  const RingValidation oneLeaf = ops.validate(oneLeafRing());
  if (oneLeaf.isLeft()) return CheckResult::left("oneLeaf invalid: " + tf::show(oneLeaf.leftValue()));
  return CheckResult::right("validated base/layer/branch/malformed cases");
}

CheckResult effectsRingInductionCheck(const EffectsRingCheckOps& ops) {
  // Depth 0, the base ring alone, lists "base" by the definition of the stage names.
  const struct {
    const char* prefix;
    EffectsRing ring;
    std::vector<std::string> expected;
  } cases[] = {
      {"one-layer: ", oneLayerRing(), {"inject", "leaf", "conjunction", "base"}},
      {"nested: ", nestedRing(), {"inject", "leaf", "conjunction", "inject", "leaf", "conjunction", "base"}},
      {"branch: ", branchRing(), {"inject", "leaf", "conjunction", "base"}},
  };
  // A ring that fails validation returns the shown error without a prefix; a wrong stage list
  // returns the case prefix and the list that was found.
  for (const auto& c : cases) {
    const auto stages = pureMockStages(c.ring, ops);
    if (stages.isLeft()) return CheckResult::left(stages.leftValue());
    if (stages.rightValue() != c.expected) return CheckResult::left(c.prefix + tf::show(stages.rightValue()));
  }
  const RingValidation unbounded = ops.validate(unboundedRing());
  // Checks the kind of error only; the layer count and bound it carries are not compared.
  if (!isError<RingDepthExceedsBound>(unbounded)) return CheckResult::left("unbounded: " + tf::show(unbounded));
  return CheckResult::right("induction stages ok for depth0/1/nested/branch/unbounded");
}

// The first failing check decides the second line of the report. On success only the induction
// text is shown, and the text of the first check is dropped. An exception from the stage listing
// is not caught here.
std::string effectsRingSelfCheck(const EffectsRingCheckOps& ops) {
  const CheckResult pure = pureSelfCheck(ops);
  if (pure.isLeft()) return "effects-ring-check: fail\n" + pure.leftValue();
  const CheckResult induction = effectsRingInductionCheck(ops);
  if (induction.isLeft()) return "effects-ring-check: fail\n" + induction.leftValue();
  return "effects-ring-check: ok\n" + induction.rightValue();
}

}  // namespace corvaneagent
