/*
 * Holds the drill catalogue and turns a drill into a Pallex job, a grade and the texts printed or
 * stored about it. Each run function wraps its charge with drillCharge, sends drillPrompt as the
 * job's input and passes the outcome to gradedLiveTurn, which refuses a failed job or a reply
 * without live evidence before gradeDrill sees it. The catalogue and its listing are
 * function-local statics built on first use, the listing from the catalogue, so references to them
 * and pointers into the catalogue stay good while the program runs.
 */
#include "frobbits/drills/data.hpp"

#include "corvane/core/text.hpp"
#include "frobbit/header.hpp"
#include "frobbits/drills/expanded.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/workboard/policy.hpp"
#include "ring/directive_snippets.hpp"

namespace frobbits::drills {

const std::vector<CompileDrill>& compileDrills() {
  // The lambda runs once, on the first call. Other commands keep pointers to elements of this
  // vector, so it must stay unchanged once built.
  static const std::vector<CompileDrill> catalogue = [] {
    // The last two lists of each entry are the expected signals and the anti signals, matched as
    // plain text in the reply. drill-hs-102, for instance, expects "length" and counts "lenght ="
    // against a reply that defines the misspelt name instead of correcting the call.
    std::vector<CompileDrill> all = {
        drill("drill-hs-101", 1, "missing import",
              "src/Tally.hs:4:12: error: Variable not in scope: sort :: [Int] -> [Int]",
              {"module Tally where", "", "tally :: [Int] -> [Int]", "tally xs = sort xs"}, {"import Data.List", "sort"},
              {"hiding ("}),
        drill("drill-hs-102", 1, "identifier typo", "src/Size.hs:4:12: error: Variable not in scope: lenght :: [a] -> Int",
              {"module Size where", "", "size :: [a] -> Int", "size xs = lenght xs"}, {"length"}, {"lenght ="}),
        drill("drill-hs-201", 2, "show a number",
              "src/Report.hs:5:22: error: Couldn't match type 'Int' with '[Char]' arising from a use of 'putStrLn'",
              {"module Report where", "", "report :: Int -> IO ()", "report total =", "  putStrLn total"}, {"show"},
              {"read"}),
        drill("drill-hs-202", 2, "non-exhaustive maybe",
              "src/Pick.hs:(4,1)-(5,25): warning: Pattern match(es) are non-exhaustive: Patterns of type 'Maybe Int' not "
              "matched: Nothing",
              {"module Pick where", "", "pick :: Maybe Int -> Int", "pick (Just n) = n"}, {"Nothing"},
              {"undefined", "error \""}),
        drill("drill-hs-301", 3, "fold accumulator type",
              "src/Total.hs:4:22: error: Couldn't match expected type 'Int' with actual type '[Int]' In the second "
              "argument of 'foldr'",
              {"module Total where", "", "total :: [Int] -> Int", "total xs = foldr (+) [] xs"}, {"foldr", "0"},
              {"sum xs"}),
        drill("drill-hs-302", 3, "bind in do block",
              "src/Fetch.hs:6:12: error: Couldn't match type 'IO String' with '[Char]' In a stmt of a 'do' block",
              {"module Fetch where", "", "fetch :: IO String", "fetch = do", "  let text = getLine", "  pure text"},
              {"<-"}, {"unsafePerformIO"}),
    };
    // Appended after the base drills, which fixes the order of the listing and of the drills
    // within a stage run. Ids are not checked for duplicates here.
    const auto& expanded = expandedCompileDrills();
    all.insert(all.end(), expanded.begin(), expanded.end());
    return all;
  }();
  return catalogue;
}

}  // namespace frobbits::drills

namespace frobbits::drills {
namespace {

// Applies to the runs that take a charge or an operator; runCompileDrillForConfig gets its budget
// from the caller.
constexpr std::int64_t kDrillBudget = 2;

// The system header follows the charge after a line feed, and the directives are applied to the
// joined text. An empty charge therefore leaves a line feed in front of the header.
std::string drillCharge(std::string_view charge) {
  return ring::applyMandatoryDirectives(std::string(charge) + "\n" + frobbit::frobbitSystemHeader());
}

// The refusal of a reply that is not live deep evidence, else its grading.
DrillTurnResult gradedLiveTurn(const CompileDrill& drill, frobbit::PallexJob job) {
  // Must come first, since the lines below dereference the job. The client's error is passed on as
  // it is.
  if (!job) return corvane::fail(job.error());
  // A refused reply becomes an error and not a poor grade, so callers see it as a failed turn and
  // it never reaches the signal counts.
  const auto live = evidence::rejectOfflineDeep(*job);
  if (!live) return corvane::fail(live.error());
  return gradeDrill(drill, job->submitArtifact, *job);
}

// Counts list entries found, not occurrences, by substring and without word boundaries. With the
// signals "foldr" and "0", the reply "foldr (+) 0 xs" gives 2, and so does one that repeats
// "foldr" five times and has "10" as its sole digits.
std::int64_t signalHits(const std::vector<std::string>& signals, std::string_view reply) {
  std::int64_t hits = 0;
  for (const auto& signal : signals)
    if (reply.find(signal) != std::string_view::npos) ++hits;
  return hits;
}

const char* onlineWord(const DrillTurn& turn) { return turn.drillTurnOnlineOk ? "live" : "rejected"; }
const char* actionWord(const DrillTurn& turn) { return turn.drillTurnActionOk ? "ok" : "miss"; }

}  // namespace

// The empty charge means the job carries just the system header and the mandatory directives, with
// no operator policy.
DrillTurnResult runCompileDrill(const CompileDrill& drill) { return runCompileDrillWithCharge("", drill); }

DrillTurnResult runCompileDrillWithCharge(std::string_view charge, const CompileDrill& drill) {
  return gradedLiveTurn(drill, frobbit::submitQuarnJobViaPallexEvalBudget(kDrillBudget, "deep-submit-job", "raw/1",
                                                                          "governed-fix/1", drillCharge(charge),
                                                                          drillPrompt(drill)));
}

DrillTurnResult runCompileDrillFor(const FrobbitOperator& agent, const CompileDrill& drill) {
  return runCompileDrillWithCharge(workboard::agentIntelligenceCharge(agent), drill);
}

DrillTurnResult runCompileDrillForConfig(const FrobbitOperator& agent, std::int64_t ringDepth, std::int64_t budget,
                                         const CompileDrill& drill) {
  return gradedLiveTurn(drill, frobbit::submitQuarnJobViaPallexEvalConfig(
                                   ringDepth, budget, "raw/1", "governed-fix/1",
                                   drillCharge(workboard::agentIntelligenceCharge(agent)), drillPrompt(drill)));
}

// The parts of the grade are independent: a reply may contain each expected signal and still miss
// the action format, or the reverse. The drill is copied into the turn, so the turn can be
// rendered later without the catalogue entry.
DrillTurn gradeDrill(const CompileDrill& drill, std::string_view reply, const frobbit::PallexSubmitResult& parsed) {
  DrillTurn turn;
  turn.drillTurnDrill = drill;
  turn.drillTurnReply = std::string(reply);
  // Either form is enough; the JSON check runs when the text form is not accepted.
  turn.drillTurnActionOk = ring::acceptsGovernedFixText(reply) || ring::acceptsGovernedFixJson(reply);
  turn.drillTurnSignalsHit = signalHits(drill.drillExpectedSignals, reply);
  turn.drillTurnAntiHits = signalHits(drill.drillAntiSignals, reply);
  // Worked out again here because gradeDrill can be called directly, without the refusal in
  // gradedLiveTurn. A turn graded that way can show "rejected" in its report.
  turn.drillTurnOnlineOk = evidence::liveDeepEvidence(parsed);
  turn.drillTurnGearbox = parsed.submitGearbox;
  return turn;
}

// Signal counts have no say: a turn with 0 of 2 expected signals and two anti signals is still
// "returned" if its format was accepted. This word becomes the row status and is what the profile
// step is given.
std::string drillTerminalStatus(const DrillTurn& turn) { return turn.drillTurnActionOk ? "returned" : "failed"; }

std::string drillPrompt(const CompileDrill& drill) {
  // The broken code already ends in a line feed of its own, so the prompt closes with an empty
  // line.
  return corvane::joinLines({"Compiler error:", drill.drillError, "", "Source:", drill.drillBrokenCode});
}

std::string drillTitleLine(const CompileDrill& drill) {
  return drill.drillId + " [stage " + std::to_string(drill.drillStage) + "] " + drill.drillTitle;
}

// The totals are the sizes of the drill's lists. A reply to drill-hs-101 with both expected
// signals and no anti signal shows "2/2" and "0/1". landDrillWork hashes this text into the record
// id, so a change of wording here changes the ids of later records.
std::string renderDrillTurn(const DrillTurn& turn) {
  const auto& drill = turn.drillTurnDrill;
  const auto ratio = [](std::int64_t hits, std::size_t of) { return std::to_string(hits) + "/" + std::to_string(of); };
  return corvane::joinLines({"drill: " + drillTitleLine(drill), std::string("online-evidence: ") + onlineWord(turn),
                             std::string("action-format: ") + actionWord(turn),
                             "fix-signals: " + ratio(turn.drillTurnSignalsHit, drill.drillExpectedSignals.size()),
                             "anti-signals: " + ratio(turn.drillTurnAntiHits, drill.drillAntiSignals.size()), "reply:",
                             turn.drillTurnReply});
}

std::string drillGearboxText(const CompileDrill& drill, const DrillTurn& turn) {
  std::vector<std::string> lines = {"evidence-kind: live-pallex-gearbox", "provider: frobbit/pallex deep-submit-job",
                                    "drill-id: " + drill.drillId, "stage: " + std::to_string(drill.drillStage),
                                    std::string("online-evidence: ") + onlineWord(turn)};
  // The job's own gearbox lines follow the five heading lines unchanged and in order.
  lines.insert(lines.end(), turn.drillTurnGearbox.begin(), turn.drillTurnGearbox.end());
  return corvane::joinLines(lines);
}

// The id depends on the stage and not on the drill, so drills of one stage share a workboard row.
// drill-hs-101 and drill-hs-102 both give "drill-compile-stage-001", and the later run overwrites
// what the earlier one set there.
std::string drillWorkboardJobId(const CompileDrill& drill) {
  return "drill-compile-stage-00" + std::to_string(drill.drillStage);
}

const std::string& compileDrillsText() {
  // Building this also builds the catalogue if no one has asked for it yet. The commands append
  // the result to their answer for an unknown drill id.
  static const std::string text = [] {
    std::vector<std::string> lines = {
        "compile-drills:", "  staged testing jobs: known broken code through the live fix chain,",
        "  graded on action format, expected fix signals, and anti-signals.",
        "  run one: drill-run <id>; run a stage: drill-stage <n>; judge: assess-drill <id>"};
    for (const auto& drill : compileDrills()) lines.push_back("  " + drillTitleLine(drill));
    return corvane::joinLines(lines);
  }();
  return text;
}

}  // namespace frobbits::drills
