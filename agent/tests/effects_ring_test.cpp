/*
 * Exercises the effects ring, a recursive value that is either a base charge or a layer wrapping
 * another ring. Small builders make valid and deliberately invalid rings, since building one does
 * not validate it. A run validates first, then hands charges to a runner in the order inject,
 * selected leaves, conjunction, next ring, and earlier outputs come back as numbered lines in
 * later notes. A recording runner captures what it was given, to be compared with the returned
 * trace. Errors and traces are mostly compared through their text forms, so a change of format
 * shows up in many tests at once.
 */
#include "corvaneagent/effects_ring.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "corvane/core/textread.hpp"
#include "corvane/core/utf8.hpp"

namespace corvaneagent {
namespace {

namespace tf = corvane::textform;

EffectsCharge c(std::string option, std::string note = "") { return EffectsCharge{std::move(option), {}, std::move(note)}; }

// Fixes the inject charge to "i" and the conjunction to "j", so that a case states just what it
// varies. Nothing is validated here, which is why tests can pass depth 0, no leaves or a branch
// index out of range.
EffectsRing layerRing(std::int64_t depth, std::vector<EffectsCharge> leaves, BranchSel branch, EffectsRing next) {
  return effectsLayer(EffectsLayer{depth, c("i"), std::move(leaves), branch, c("j"), std::move(next)});
}

// `n` equal valid layers over the base ring; `innermost` replaces the innermost layer's fields.
EffectsRing chain(int n, std::function<void(EffectsLayer&)> innermost = {}) {
  EffectsRing ring = sampleBaseRing();
  // Works from the inside out, so the first layer built, with k equal to n, ends up deepest: in
  // chain(9, f) the callback edits the ninth layer counted from the outside. With n of 0 the bare
  // base ring comes back.
  for (int k = n; k >= 1; --k) {
    EffectsLayer l{1, c("i"), {c("a"), c("b")}, BranchAll{}, c("j"), std::move(ring)};
    // The callback runs before wrapping, while the fields are still plain. An empty std::function
    // is skipped because calling one throws std::bad_function_call.
    if (k == n && innermost) innermost(l);
    // The old ring was moved into the layer above, so it must be assigned again before the next
    // round uses it.
    ring = effectsLayer(std::move(l));
  }
  return ring;
}

TEST(EffectsRing, SelfCheckOutput) {
  // Without an argument the self-check uses its default operations; the failure cases further down
  // swap in wrong ones.
  EXPECT_EQ(effectsRingSelfCheck(), "effects-ring-check: ok\ninduction stages ok for depth0/1/nested/branch/unbounded");
  EXPECT_EQ(pureSelfCheck().rightValue(), "validated base/layer/branch/malformed cases");
}

TEST(EffectsRing, WorkedTextForms) {
  // Record fields are joined by a comma and a blank, list items by a comma alone. The base charge
  // is in parentheses because it is a constructor's argument, while BranchOne 0 stands bare as a
  // field value.
  EXPECT_EQ(tf::show(oneLeafRing()),
            R"(EffectsLayer {erDepth = 1, erInject = EffectsCharge {ecOption = "stack", ecArgs = [], ecNote = "inject"}, )"
            R"(erLeaves = [EffectsCharge {ecOption = "roster", ecArgs = [], ecNote = "leaf-a"},EffectsCharge {ecOption = )"
            R"("firms", ecArgs = [], ecNote = "leaf-b"}], erBranch = BranchOne 0, erConjunction = EffectsCharge )"
            R"({ecOption = "environment-setup", ecArgs = [], ecNote = "conj"}, erNext = EffectsBase (EffectsCharge )"
            R"({ecOption = "development-state", ecArgs = ["missing-job"], ecNote = "base"})})");
  // Built by hand rather than by a run, so this checks the text form on its own.
  const EffectsTrace trace{{EffectsStep{"base", sampleBaseCharge(), EffectsResult{"ok", "done"}}}, "done"};
  EXPECT_EQ(tf::show(trace),
            R"(EffectsTrace {etSteps = [EffectsStep {esStage = "base", esCharge = EffectsCharge {ecOption = )"
            R"("development-state", ecArgs = ["missing-job"], ecNote = "base"}, esResult = EffectsResult {erKind = )"
            R"("ok", erOutput = "done"}}], etFinal = "done"})");
}

TEST(EffectsRing, PositionalForms) {
  // Precedence 11 stands for an argument position: a constructor with arguments is then wrapped,
  // as in (RingBadBranch 5 2), while RingEmptyLeaves has none and stays bare. A negative number is
  // wrapped when it is a constructor's argument, even at top level, giving BranchOne (-2).
  const struct {
    std::string shown;
    std::string expected;
  } cases[] = {
      {tf::show(BranchSel{BranchOne{-2}}), "BranchOne (-2)"},
      {tf::show(Either<BranchSel, Unit>::left(BranchOne{-2})), "Left (BranchOne (-2))"},
      {tf::show(RingValidation::left(RingEmptyLeaves{})), "Left RingEmptyLeaves"},
      {tf::show(RingError{RingEmptyLeaves{}}), "RingEmptyLeaves"},
      {tf::showAt(11, RingError{RingEmptyLeaves{}}), "RingEmptyLeaves"},
      {tf::show(RingError{RingBadBranch{5, 2}}), "RingBadBranch 5 2"},
      {tf::showAt(11, RingError{RingBadBranch{5, 2}}), "(RingBadBranch 5 2)"},
      {tf::show(RingError{RingDepthExceedsBound{9, 8}}), "RingDepthExceedsBound 9 8"},
      {tf::show(RingError{RingDepthNonPositive{0}}), "RingDepthNonPositive 0"},
      {tf::show(RingError{RingDepthNonPositive{-1}}), "RingDepthNonPositive (-1)"},
      {tf::showAt(11, RingError{RingDepthNonPositive{-1}}), "(RingDepthNonPositive (-1))"},
      {tf::show(RingError{RingMalformed{""}}), R"(RingMalformed "")"},
      {tf::show(RingValidation::right(Unit{})), "Right ()"},
      {tf::show(EffectsRing{effectsBase(c("x"))}), R"(EffectsBase (EffectsCharge {ecOption = "x", ecArgs = [], ecNote = ""}))"},
      {tf::show(EffectsTrace{}), R"(EffectsTrace {etSteps = [], etFinal = ""})"},
  };
  for (const auto& k : cases) EXPECT_EQ(k.shown, k.expected);

  // A record field is not an argument position, so -3 is printed bare after erDepth, while -1
  // inside BranchOne still gets its parentheses. The ring is invalid, yet it can be shown.
  const std::string layer = tf::show(layerRing(-3, {}, BranchOne{-1}, sampleBaseRing()));
  EXPECT_NE(layer.find("erDepth = -3, "), std::string::npos) << layer;
  EXPECT_NE(layer.find("erLeaves = [], erBranch = BranchOne (-1), "), std::string::npos) << layer;
  // The ending closes, in order, the note's quote, the base charge, the parenthesis after
  // EffectsBase, the inner layer and the outer layer. Nested layers get no parentheses of their
  // own, being field values.
  EXPECT_TRUE(tf::show(nestedRing()).ends_with(R"("})}})")) << tf::show(nestedRing());
  std::string charges;
  tf::showList(charges, std::vector<EffectsCharge>{c("a"), c("b")});
  EXPECT_EQ(charges,
            R"([EffectsCharge {ecOption = "a", ecArgs = [], ecNote = ""},EffectsCharge {ecOption = "b", ecArgs = [], )"
            R"(ecNote = ""}])");
}

TEST(EffectsRing, TextFormsReadBack) {
  for (const EffectsRing& ring : {oneLeafRing(), nestedRing(), unboundedRing(), sampleBaseRing()}) {
    const auto r = tf::readWhole<EffectsRing>(tf::show(ring));
    // Stops the test before the dereference below if the text could not be read.
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r == ring);
  }
}

TEST(EffectsRing, ValidationTable) {
  // The results fix the order of the checks. Outer layers are judged before inner ones. Within a
  // layer a non-positive depth beats missing leaves, and missing leaves beat a bad index, so
  // BranchOne 5 over no leaves gives RingEmptyLeaves. The nesting bound lies between the depth and
  // branch checks: a ninth layer with depth 0 reports the depth, but one with BranchOne 7 reports
  // RingDepthExceedsBound 9 8.
  const struct {
    const char* name;
    EffectsRing ring;
    std::string result;
  } cases[] = {
      {"base", sampleBaseRing(), "Right ()"},
      {"two leaves BranchOne 1", layerRing(1, {c("a"), c("b")}, BranchOne{1}, sampleBaseRing()), "Right ()"},
      {"depth 100", layerRing(100, {c("a")}, BranchAll{}, sampleBaseRing()), "Right ()"},
      {"depth 0", layerRing(0, {c("a")}, BranchAll{}, sampleBaseRing()), "Left (RingDepthNonPositive 0)"},
      {"depth -3", layerRing(-3, {c("a")}, BranchAll{}, sampleBaseRing()), "Left (RingDepthNonPositive (-3))"},
      {"depth 0 no leaves", layerRing(0, {}, BranchAll{}, sampleBaseRing()), "Left (RingDepthNonPositive 0)"},
      {"no leaves BranchOne 5", layerRing(1, {}, BranchOne{5}, sampleBaseRing()), "Left RingEmptyLeaves"},
      {"BranchOne 2 of 2", layerRing(1, {c("a"), c("b")}, BranchOne{2}, sampleBaseRing()), "Left (RingBadBranch 2 2)"},
      {"BranchOne -1", layerRing(1, {c("a"), c("b")}, BranchOne{-1}, sampleBaseRing()),
       "Left (RingBadBranch (-1) 2)"},
      {"8 layers", chain(8), "Right ()"},
      {"9 layers", chain(9), "Left (RingDepthExceedsBound 9 8)"},
      {"20 layers", chain(20), "Left (RingDepthExceedsBound 9 8)"},
      {"ninth depth 0", chain(9, [](EffectsLayer& l) { l.erDepth = 0; }), "Left (RingDepthNonPositive 0)"},
      {"ninth BranchOne 7", chain(9, [](EffectsLayer& l) { l.erBranch = BranchOne{7}; }),
       "Left (RingDepthExceedsBound 9 8)"},
      {"outer branch before inner depth",
       layerRing(1, {c("a"), c("b")}, BranchOne{3}, layerRing(0, {c("a")}, BranchAll{}, sampleBaseRing())),
       "Left (RingBadBranch 3 2)"},
      {"unbounded sample", unboundedRing(), "Left (RingDepthExceedsBound 9 8)"},
  };
  // The bound of 8 counts nested layers, not erDepth, so a single layer of depth 100 passes.
  // Checking stops at the first layer past the bound, so 20 layers report 9, not 20. Branch
  // indexes start at 0: with two leaves 1 is the last valid one, and 2 gives RingBadBranch 2 2,
  // the index and then the leaf count.
  for (const auto& k : cases) EXPECT_EQ(tf::show(validateEffectsRing(k.ring)), k.result) << k.name;
}

TEST(EffectsRing, BranchSelection) {
  // Emptiness is tested before the index; otherwise this would come out as RingBadBranch 0 0.
  EXPECT_EQ(tf::show(selectBranches(BranchOne{0}, {})), "Left RingEmptyLeaves");
  const auto all = selectBranches(BranchAll{}, {c("a"), c("b"), c("c")});
  ASSERT_TRUE(all.isRight());
  EXPECT_EQ(all.rightValue(), (std::vector<EffectsCharge>{c("a"), c("b"), c("c")}));
  EXPECT_EQ(selectBranches(BranchOne{1}, {c("a"), c("b")}).rightValue(), std::vector<EffectsCharge>{c("b")});
}

TEST(EffectsRing, AnnotateCharge) {
  const EffectsCharge base{"opt", {"a1"}, "N"};
  // With no priors the charge comes back as it was, without even the headings.
  EXPECT_EQ(annotateCharge({}, base), base);
  const EffectsCharge annotated = annotateCharge({"A", "B"}, base);
  EXPECT_EQ(annotated.ecOption, "opt");
  EXPECT_EQ(annotated.ecArgs, std::vector<std::string>{"a1"});
  EXPECT_EQ(annotated.ecNote, "EFFECTS_RING_PRIORS\nprior-1: A\nprior-2: B\nEFFECTS_RING_NOTE\nN\n");
  // An empty note still gets its own line, hence the two newlines at the end.
  EXPECT_TRUE(annotateCharge({"A"}, c("x")).ecNote.ends_with("EFFECTS_RING_NOTE\n\n"));
  // A line break inside a prior is copied as it is, so one prior can span several lines and its
  // later lines carry no number.
  EXPECT_EQ(annotateCharge({"a\nb"}, c("x")).ecNote, "EFFECTS_RING_PRIORS\nprior-1: a\nb\nEFFECTS_RING_NOTE\n\n");
}

// Records every charge it is given and answers with a numbered output.
struct RecordingRunner {
  std::vector<EffectsCharge> calls;
  // The count starts at 1, because the charge is stored before this is called: the first answer is
  // out1.
  std::function<std::string(std::size_t)> output = [](std::size_t n) { return "out" + std::to_string(n); };
  ChargeRunner runner() {
    // The callback holds a pointer to this object, so the recorder must outlive the runner and
    // stay where it is while the runner is in use.
    return [this](const EffectsCharge& charge) {
      calls.push_back(charge);
      return EffectsResult{"ok", output(calls.size())};
    };
  }
};

// Counts prior lines by the newline in front of them; the heading above prior-1 supplies it for
// the first one. A note that was not annotated counts 0. An output holding the same text would be
// counted too, so this suits plain answers such as out1.
std::size_t priorLines(const EffectsCharge& charge) {
  std::size_t n = 0;
  // Stepping one past the match keeps find from returning the same position for ever.
  for (std::size_t pos = 0; (pos = charge.ecNote.find("\nprior-", pos)) != std::string::npos; ++pos) ++n;
  return n;
}

TEST(EffectsRing, RunOrderAndPriors) {
  RecordingRunner rec;
  const EffectsRing one = layerRing(1, {c("a", "na"), c("b", "nb")}, BranchAll{}, sampleBaseRing());
  const auto trace = runEffectsRing(rec.runner(), one);
  ASSERT_TRUE(trace.isRight());
  // The indexing below needs five recorded calls, so a wrong count must end the test here.
  ASSERT_EQ(rec.calls.size(), 5u);
  std::vector<std::string> stages;
  for (const auto& s : trace.rightValue().etSteps) stages.push_back(s.esStage);
  EXPECT_EQ(stages, (std::vector<std::string>{"inject", "leaf", "leaf", "conjunction", "base"}));
  // Leaves of one layer do not see one another: both get just the inject output. The conjunction
  // then sees inject and two leaves, which makes 3, and the base also sees the conjunction, which
  // makes 4.
  const std::size_t expectedPriors[] = {0, 1, 1, 3, 4};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(priorLines(rec.calls[i]), expectedPriors[i]) << i;
  EXPECT_EQ(rec.calls[0], c("i"));  // the first charge is untouched
  // The second leaf runs after out2 was produced, yet its note lists out1 alone.
  EXPECT_EQ(rec.calls[2].ecNote, "EFFECTS_RING_PRIORS\nprior-1: out1\nEFFECTS_RING_NOTE\nnb\n");
  EXPECT_EQ(rec.calls[4].ecNote,
            "EFFECTS_RING_PRIORS\nprior-1: out1\nprior-2: out2\nprior-3: out3\nprior-4: out4\nEFFECTS_RING_NOTE\nbase\n");
  // The trace stores the charge as annotated and run, not as written in the ring.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(trace.rightValue().etSteps[i].esCharge, rec.calls[i]);
  EXPECT_EQ(trace.rightValue().etFinal, "out5");

  RecordingRunner branch;
  ASSERT_TRUE(runEffectsRing(branch.runner(), layerRing(1, {c("a"), c("b")}, BranchOne{1}, sampleBaseRing())).isRight());
  // Inject, the selected leaf, conjunction and base; leaf a is not run at all.
  ASSERT_EQ(branch.calls.size(), 4u);
  EXPECT_EQ(branch.calls[1].ecOption, "b");

  RecordingRunner nested;
  const EffectsRing two =
      layerRing(1, {c("a")}, BranchAll{}, layerRing(1, {c("b")}, BranchAll{}, sampleBaseRing()));
  ASSERT_TRUE(runEffectsRing(nested.runner(), two).isRight());
  ASSERT_EQ(nested.calls.size(), 7u);
  // The outer layer has produced three outputs (inject, leaf, conjunction) before the inner one
  // starts, so calls 3 to 6 see 3, 4, 5 and 6 priors. Outputs accumulate across layers and are not
  // reset.
  const std::size_t innerPriors[] = {3, 4, 5, 6};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(priorLines(nested.calls[3 + i]), innerPriors[i]);

  RecordingRunner base;
  const auto single = runEffectsRing(base.runner(), sampleBaseRing());
  ASSERT_EQ(base.calls.size(), 1u);
  EXPECT_EQ(base.calls[0], sampleBaseCharge());
  EXPECT_EQ(tf::show(single.rightValue()),
            R"(EffectsTrace {etSteps = [EffectsStep {esStage = "base", esCharge = EffectsCharge {ecOption = )"
            R"("development-state", ecArgs = ["missing-job"], ecNote = "base"}, esResult = EffectsResult {erKind = )"
            R"("ok", erOutput = "out1"}}], etFinal = "out1"})");
}

TEST(EffectsRing, LongOutputsAreCutInNotesOnly) {
  RecordingRunner rec;
  std::string longOutput;
  // 100 two-byte characters and 150 one-byte ones make 350 bytes. The first 200 code points take
  // 300 bytes, so a limit counted in bytes would cut at a different place and be noticed.
  for (int i = 0; i < 250; ++i) longOutput += i < 100 ? "\xC3\xA9" : "x";  // 250 code points
  rec.output = [&](std::size_t n) { return n == 1 ? longOutput : std::string("o"); };
  const auto trace = runEffectsRing(rec.runner(), layerRing(1, {c("a")}, BranchAll{}, sampleBaseRing()));
  ASSERT_TRUE(trace.isRight());
  // The newline directly after the 200th code point shows that no ellipsis or other mark is added
  // at the cut.
  const std::string expected = "prior-1: " + corvane::utf8::take(longOutput, 200) + "\n";
  EXPECT_NE(rec.calls[1].ecNote.find(expected), std::string::npos);
  EXPECT_EQ(rec.calls[1].ecNote.find(corvane::utf8::take(longOutput, 201)), std::string::npos);
  // The trace keeps the full output; the cut applies to the text handed to later charges.
  EXPECT_EQ(trace.rightValue().etSteps[0].esResult.erOutput, longOutput);
}

TEST(EffectsRing, InvalidRingsAndFailingRunners) {
  RecordingRunner rec;
  // Validation comes before the first charge, so a refused ring leaves the runner uncalled.
  const auto refused = runEffectsRing(rec.runner(), depthZeroRing());
  ASSERT_TRUE(refused.isLeft());
  EXPECT_EQ(tf::show(refused.leftValue()), "RingDepthNonPositive 0");
  EXPECT_TRUE(rec.calls.empty());

  int calls = 0;
  const ChargeRunner failing = [&](const EffectsCharge&) -> EffectsResult {
    // Throwing on the second call leaves one finished step behind, so this covers a run that
    // breaks off midway.
    if (++calls == 2) throw std::runtime_error("runner broke");
    return EffectsResult{"ok", "x"};
  };
  try {
    (void)runEffectsRing(failing, oneLayerRing());
    // By default FAIL returns from the test instead of throwing, so the handler below does not
    // catch it.
    FAIL() << "the run went on past a failing runner";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "runner broke");
  }
  // The exception reaches the caller unchanged instead of becoming a Left, and no further charge
  // is run after it.
  EXPECT_EQ(calls, 2);
}

TEST(EffectsRing, BrokenSelectionInvariant) {
  // One leaf allows index 0 alone, so BranchOne 4 fails selection. The inner functions are called
  // directly because runEffectsRing would refuse this ring with a Left; for them a bad index is a
  // broken precondition and throws std::logic_error.
  const EffectsRing bad = layerRing(1, {c("a")}, BranchOne{4}, sampleBaseRing());
  try {
    (void)induct([](const EffectsCharge&) { return EffectsResult{}; }, {}, bad);
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "runEffectsRing: validated ring failed selection: RingBadBranch 4 1");
  }
  try {
    (void)stageNames(bad);
    FAIL();
  } catch (const std::logic_error& e) {
    // The same breach is reported here as the bare error text, without the prefix that induct
    // adds.
    EXPECT_STREQ(e.what(), "RingBadBranch 4 1");
  }
}

TEST(EffectsRing, PureMockStages) {
  // The Left side holds text, not a RingError, so the shown error appears in quotes.
  const struct {
    EffectsRing ring;
    std::string result;
  } cases[] = {
      {sampleBaseRing(), R"(Right ["base"])"},
      {oneLeafRing(), R"(Right ["inject","leaf","conjunction","base"])"},
      {layerRing(1, {c("a"), c("b")}, BranchAll{}, sampleBaseRing()),
       R"(Right ["inject","leaf","leaf","conjunction","base"])"},
      {depthZeroRing(), R"(Left "RingDepthNonPositive 0")"},
      {emptyLeavesRing(), R"(Left "RingEmptyLeaves")"},
      {unboundedRing(), R"(Left "RingDepthExceedsBound 9 8")"},
  };
  for (const auto& k : cases) EXPECT_EQ(tf::show(pureMockStages(k.ring)), k.result);
  // The four quoted names take 8, 6, 13 and 6 characters, which is 33; three commas and two
  // brackets make 38.
  EXPECT_EQ(tf::show(std::vector<std::string>{"inject", "leaf", "conjunction", "base"}).size(), 38u);
}

// Validation that answers `answer` for one sample ring and is right for the others.
EffectsRingCheckOps faultyFor(EffectsRing ring, RingValidation answer) {
  EffectsRingCheckOps ops;
  // The ring and the answer are moved into the closure, so the returned operations still own them
  // after this function ends. Rings are matched by value, so an equal ring built separately by the
  // self-check gets the planted answer. The other operations keep their defaults.
  ops.validate = [ring = std::move(ring), answer = std::move(answer)](const EffectsRing& r) {
    return r == ring ? answer : validateEffectsRing(r);
  };
  return ops;
}

TEST(EffectsRing, SelfCheckFailureLines) {
  EffectsRingCheckOps noConjunction;
  noConjunction.stages = [](const EffectsRing&) { return std::vector<std::string>{"inject", "leaf", "base"}; };
  // Wrong in two ways, to show that the self-check stops at its first failure: the depth-zero line
  // is reported and the stage mismatch is not.
  EffectsRingCheckOps everythingWrong = faultyFor(depthZeroRing(), RingValidation::right(Unit{}));
  everythingWrong.stages = noConjunction.stages;
  const struct {
    const char* name;
    EffectsRingCheckOps ops;
    std::string detail;
  } cases[] = {
      {"accepts depth zero", faultyFor(depthZeroRing(), RingValidation::right(Unit{})),
       "expected RingDepthNonPositive 0, got Right ()"},
      {"depth zero as 5", faultyFor(depthZeroRing(), RingValidation::left(RingDepthNonPositive{5})),
       "expected RingDepthNonPositive 0, got Left (RingDepthNonPositive 5)"},
      {"empty leaves accepted", faultyFor(emptyLeavesRing(), RingValidation::right(Unit{})),
       "expected RingEmptyLeaves, got Right ()"},
      {"one leaf refused", faultyFor(oneLeafRing(), RingValidation::left(RingBadBranch{0, 2})),
       "oneLeaf invalid: RingBadBranch 0 2"},
      {"unbounded accepted", faultyFor(unboundedRing(), RingValidation::right(Unit{})), "unbounded: Right ()"},
      {"unbounded other error", faultyFor(unboundedRing(), RingValidation::left(RingEmptyLeaves{})),
       "unbounded: Left RingEmptyLeaves"},
      {"no conjunction", noConjunction, R"(one-layer: ["inject","leaf","base"])"},
      {"one layer refused", faultyFor(oneLayerRing(), RingValidation::left(RingBadBranch{0, 1})),
       "RingBadBranch 0 1"},
      {"nested refused", faultyFor(nestedRing(), RingValidation::left(RingEmptyLeaves{})), "RingEmptyLeaves"},
      {"only the first failure", everythingWrong, "expected RingDepthNonPositive 0, got Right ()"},
  };
  for (const auto& k : cases) EXPECT_EQ(effectsRingSelfCheck(k.ops), "effects-ring-check: fail\n" + k.detail) << k.name;

  EffectsRingCheckOps wrongBranch;
  // Returning both leaves where one was selected shows up as a second leaf in the reported stage
  // list.
  wrongBranch.select = [](const BranchSel&, const std::vector<EffectsCharge>& leaves) {
    return BranchSelection::right(leaves);  // ignores BranchOne
  };
  // The newline sits in an ordinary literal between two raw ones, because a raw literal would keep
  // the backslash and the n as they are.
  EXPECT_EQ(effectsRingSelfCheck(wrongBranch),
            R"(effects-ring-check: fail)" "\n" R"(branch: ["inject","leaf","leaf","conjunction","base"])");
}

TEST(EffectsRing, Equality) {
  const EffectsLayer l{1, c("i"), {c("a"), c("b")}, BranchOne{1}, c("j"), sampleBaseRing()};
  // The variants are copies of one layer, changed in a single place, so an equality that skipped
  // that place would fail its row. The shortened leaf list also catches a comparison that stops at
  // the shorter length.
  auto deeper = l;
  deeper.erDepth = 2;
  auto prefixLeaves = l;
  prefixLeaves.erLeaves = {c("a")};
  auto otherBase = l;
  otherBase.erNext = effectsBase(c("other"));
  struct Case {
    const char* name;
    bool equal;
    bool same;
    bool differ;
  };
  auto row = [](const char* name, const auto& a, const auto& b, bool expected) {
    // Both operators are evaluated here, so != is tested itself and not inferred from ==. Storing
    // plain results lets rows of different types share one table.
    return Case{name, expected, a == b, a != b};
  };
  const Case cases[] = {
      row("notes differ", EffectsCharge{"o", {"a"}, "n"}, EffectsCharge{"o", {"a"}, "m"}, false),
      row("args swapped", EffectsCharge{"o", {"a", "b"}, ""}, EffectsCharge{"o", {"b", "a"}, ""}, false),
      row("no args vs one empty", EffectsCharge{"o", {}, ""}, EffectsCharge{"o", {""}, ""}, false),
      row("case", c("Roster"), c("roster"), false),
      row("trailing blank", c("roster "), c("roster"), false),
      row("BranchAll vs BranchOne 0", BranchSel{BranchAll{}}, BranchSel{BranchOne{0}}, false),
      row("BranchOne 1", BranchSel{BranchOne{1}}, BranchSel{BranchOne{1}}, true),
      row("BranchOne 1 vs 2", BranchSel{BranchOne{1}}, BranchSel{BranchOne{2}}, false),
      row("bad branch swapped", RingError{RingBadBranch{2, 3}}, RingError{RingBadBranch{3, 2}}, false),
      row("empty leaves", RingError{RingEmptyLeaves{}}, RingError{RingEmptyLeaves{}}, true),
      row("alternatives differ", RingError{RingDepthNonPositive{0}}, RingError{RingBadBranch{0, 0}}, false),
      row("base vs layer", sampleBaseRing(), effectsLayer(l), false),
      row("same layer", effectsLayer(l), effectsLayer(l), true),
      row("depth only", effectsLayer(l), effectsLayer(deeper), false),
      row("leaf prefix", effectsLayer(l), effectsLayer(prefixLeaves), false),
      row("other base charge", effectsLayer(l), effectsLayer(otherBase), false),
      row("kind only", EffectsResult{"ok", "x"}, EffectsResult{"fail", "x"}, false),
      row("final only", EffectsTrace{{}, "a"}, EffectsTrace{{}, "b"}, false),
      row("20 layers", unboundedRing(), unboundedRing(), true),
      row("malformed", RingError{RingMalformed{"a"}}, RingError{RingMalformed{"a"}}, true),
  };
  for (const auto& k : cases) {
    EXPECT_EQ(k.same, k.equal) << k.name;
    EXPECT_EQ(k.differ, !k.same) << k.name;
  }
  // A copy owns its inner ring: changing the copy leaves the original as it was.
  EffectsRing original = nestedRing();
  EffectsRing copy = original;
  // std::get throws if the ring is a base, so this needs a layer outermost. The write goes through
  // the box, which is where a shared inner value would let the change reach the original.
  std::get<Boxed<EffectsLayer>>(copy)->erDepth = 7;
  EXPECT_FALSE(copy == original);
  EXPECT_EQ(layerOf(original)->erDepth, 1);
}

}  // namespace
}  // namespace corvaneagent
