/*
 * Checks the texts around a compile drill and the grading of a reply to it. The prompt is built
 * from a drill's error and broken code, a reply is graded into a turn, and the turn is rendered as
 * a report and as a side file. Most expectations are exact text, so changes to spacing and line
 * feeds show up as failures. The grading table uses a small drill of its own, while the other
 * tests mostly take drills from the built-in list.
 */
#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "frobbits/drills/data.hpp"

namespace frobbits::drills {
namespace {

// Throws on an unknown id, so a renamed drill fails the test with its name in the message.
const CompileDrill& byId(const std::string& id) {
  for (const auto& d : compileDrills())
    if (d.drillId == id) return d;
  throw std::runtime_error("no drill " + id);
}

// A final line feed ends the last line and does not open another: "a\n" is one line and "a\n\n" is
// two.
std::size_t lines(std::string_view text) { return corvane::lineFeedLines(text).size(); }

TEST(DrillPrompt, LayoutAndNothingTrimmed) {
  const auto prompt = drillPrompt(byId("drill-hs-101"));
  EXPECT_EQ(prompt.size(), 161u);
  EXPECT_EQ(prompt,
            "Compiler error:\nsrc/Tally.hs:4:12: error: Variable not in scope: sort :: [Int] -> [Int]\n\nSource:\n"
            "module Tally where\n\ntally :: [Int] -> [Int]\ntally xs = sort xs\n\n");
  // With both texts empty the headings and separators remain: two line feeds follow the error and
  // one follows the code. In the prompt above the code already ends in a line feed, which is why
  // that prompt ends in two.
  CompileDrill blank = byId("drill-hs-101");
  blank.drillError = "";
  blank.drillBrokenCode = "";
  EXPECT_EQ(drillPrompt(blank), "Compiler error:\n\n\nSource:\n\n");
  blank.drillError = "  padded  ";
  EXPECT_EQ(drillPrompt(blank), "Compiler error:\n  padded  \n\nSource:\n\n");
}

TEST(DrillTexts, WorkboardJobIds) {
  // Two zeros are put in front of the stage number, whatever its length. Stage 7 gives "007", but
  // 10 gives "0010" and -1 gives "00-1", so the ids are not padded to a fixed width.
  const std::pair<std::int64_t, std::string> cases[] = {
      {1, "drill-compile-stage-001"}, {4, "drill-compile-stage-004"},  {7, "drill-compile-stage-007"},
      {10, "drill-compile-stage-0010"}, {12, "drill-compile-stage-0012"}, {0, "drill-compile-stage-000"},
      {-1, "drill-compile-stage-00-1"}};
  for (const auto& [stage, id] : cases) {
    CompileDrill d;
    d.drillStage = stage;
    EXPECT_EQ(drillWorkboardJobId(d), id);
  }
}

TEST(DrillTexts, TurnReport) {
  const auto& drill = byId("drill-hs-101");
  // The positional values are drill, reply, action format, fix hits, anti hits, live evidence and
  // gearbox lines. The totals in "1/2" and "0/1" come from the lengths of the drill's own signal
  // lists.
  DrillTurn turn{drill, "R", true, 1, 0, true, {}};
  EXPECT_EQ(renderDrillTurn(turn),
            "drill: drill-hs-101 [stage 1] missing import\nonline-evidence: live\naction-format: ok\n"
            "fix-signals: 1/2\nanti-signals: 0/1\nreply:\nR\n");

  // Counts are printed as they stand in the turn, without being limited to the total: 5 hits on
  // one anti-signal gives "5/1". Evidence and action format are separate, so a rejected turn can
  // still be "ok" in format.
  const struct {
    const char* name;
    DrillTurn turn;
    std::string piece;
  } cases[] = {
      {"empty reply ends in two line feeds", {drill, "", true, 0, 0, true, {}}, "\nreply:\n\n"},
      {"reply ending in a line feed", {drill, "x\n", true, 0, 0, true, {}}, "\nreply:\nx\n\n"},
      {"rejected turn in action format", {drill, "x", true, 0, 0, false, {}}, "online-evidence: rejected\naction-format: ok\n"},
      {"action miss", {drill, "x", false, 0, 0, true, {}}, "action-format: miss\n"},
      {"no anti-signals", {CompileDrill{"d", 2, "t", "", "", {"a", "b", "c"}, {}}, "x", false, 0, 0, true, {}},
       "fix-signals: 0/3\nanti-signals: 0/0\n"},
      {"negative counts keep their sign", {drill, "x", false, -1, 5, true, {}}, "fix-signals: -1/2\nanti-signals: 5/1\n"},
  };
  for (const auto& c : cases) {
    const auto text = renderDrillTurn(c.turn);
    // Six lines come before the reply. A one-line or empty reply makes seven; a reply with its own
    // line feed makes eight, because the report adds another after it.
    EXPECT_EQ(lines(text), c.turn.drillTurnReply.ends_with("\n") ? 8u : 7u) << c.name;
    EXPECT_NE(text.find(c.piece), std::string::npos) << c.name << ":\n" << text;
  }
}

TEST(DrillTexts, GearboxText) {
  const auto& ran = byId("drill-hs-202");
  // The turn's own drill is a different one: the side file names the drill that was run.
  DrillTurn turn{byId("drill-hs-101"), "r", true, 0, 0, false, {}};
  const auto plain = drillGearboxText(ran, turn);
  EXPECT_EQ(plain,
            "evidence-kind: live-pallex-gearbox\nprovider: frobbit/pallex deep-submit-job\ndrill-id: drill-hs-202\n"
            "stage: 2\nonline-evidence: rejected\n");
  // The gearbox lines follow the fixed head unchanged and in order, each closed by a line feed;
  // with an empty list the text ends after the evidence line.
  turn.drillTurnOnlineOk = true;
  turn.drillTurnGearbox = {"provider-calls: 2", "gear: x"};
  EXPECT_EQ(drillGearboxText(ran, turn),
            "evidence-kind: live-pallex-gearbox\nprovider: frobbit/pallex deep-submit-job\ndrill-id: drill-hs-202\n"
            "stage: 2\nonline-evidence: live\nprovider-calls: 2\ngear: x\n");
}

TEST(DrillTexts, Listing) {
  const auto& text = compileDrillsText();
  const auto all = corvane::lineFeedLines(text);
  // Four heading lines leave 24 for the drills, at indexes 4 to 27. The assertion stops the test
  // before a shorter list is indexed past its end. Adding a drill changes this count and may shift
  // the indexes below.
  ASSERT_EQ(all.size(), 28u);
  EXPECT_EQ(all[0], "compile-drills:");
  EXPECT_EQ(all[1], "  staged testing jobs: known broken code through the live fix chain,");
  EXPECT_EQ(all[2], "  graded on action format, expected fix signals, and anti-signals.");
  EXPECT_EQ(all[3], "  run one: drill-run <id>; run a stage: drill-stage <n>; judge: assess-drill <id>");
  EXPECT_EQ(all[4], "  drill-hs-101 [stage 1] missing import");
  EXPECT_EQ(all[10], "  drill-hs-103 [stage 1] constructor capitalization");
  EXPECT_EQ(all[27], "  drill-hs-701 [stage 7] newtype API boundary");
  EXPECT_TRUE(text.ends_with("\n"));
  // Both calls must return the same object, so the reference taken above stays good and the text
  // is not built anew for each caller.
  EXPECT_EQ(&compileDrillsText(), &text);
}

}  // namespace
}  // namespace frobbits::drills

namespace frobbits::drills {
namespace {

TEST(DrillGrading, FormatAndSignals) {
  // The empty third signal is found in every reply, so the hit count never falls below 1. "sort
  // sort sort" scores 2: one for "sort", however often it appears, and one for the empty signal.
  const CompileDrill drill{"d", 1, "t", "e", "c\n", {"import Data.List", "sort", ""}, {"hiding (", "error \""}};
  const frobbit::PallexSubmitResult parsed{"x", {"provider-calls: 1", "quarn-route: r", "gear: g"}};
  // The action format needs both "ACTION:" and "LOCATION:" in capitals, in either order, or the
  // JSON form with its "diff" key, which may be empty. The final status follows that format alone:
  // two hits without it still fail, and an anti-signal with it is still returned.
  const struct {
    const char* name;
    std::string reply;
    bool actionOk;
    std::int64_t hits, antiHits;
    const char* status;
  } cases[] = {
      {"ACTION: alone", "ACTION: replace", false, 1, 0, "failed"},
      {"lower-case markers", "action: x\nlocation: y", false, 1, 0, "failed"},
      {"both markers anywhere", "LOCATION: a ACTION: b", true, 1, 0, "returned"},
      {"JSON without the quoted diff key", R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"P","location":"l"})", false,
       1, 0, "failed"},
      {"JSON form", R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"P","location":"l","diff":""})", true, 1, 0,
       "returned"},
      {"a signal found three times counts once", "sort sort sort", false, 2, 0, "failed"},
      {"letter case matters", "Import Data.List", false, 1, 0, "failed"},
      {"action format with an anti-signal is returned", "ACTION: a\nLOCATION: b\nimport Data.List hiding (x)", true, 2,
       1, "returned"},
      {"the quote of an anti-signal is part of it", "error \"boom\" and error x", false, 1, 1, "failed"},
      {"empty reply still counts the empty signal", "", false, 1, 0, "failed"},
  };
  for (const auto& c : cases) {
    const auto turn = gradeDrill(drill, c.reply, parsed);
    EXPECT_EQ(turn.drillTurnActionOk, c.actionOk) << c.name;
    EXPECT_EQ(turn.drillTurnSignalsHit, c.hits) << c.name;
    EXPECT_EQ(turn.drillTurnAntiHits, c.antiHits) << c.name;
    EXPECT_EQ(drillTerminalStatus(turn), c.status) << c.name;
    EXPECT_EQ(turn.drillTurnReply, c.reply) << c.name;
    EXPECT_TRUE(turn.drillTurnOnlineOk) << c.name;
    EXPECT_EQ(turn.drillTurnGearbox, parsed.submitGearbox) << c.name;
  }
  // The live evidence flag comes from the gearbox lines and not from the reply: a well-formed
  // reply with an empty list is not counted as live.
  EXPECT_FALSE(gradeDrill(drill, "ACTION: a LOCATION: b", {"x", {}}).drillTurnOnlineOk);
}

}  // namespace
}  // namespace frobbits::drills
