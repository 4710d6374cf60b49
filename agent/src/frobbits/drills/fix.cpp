/*
 * Puts a drill's broken module into a fixture project and lets the closed compile loop repair it,
 * where a plain drill run just grades the reply's text. drillFixRun finds the drill, makes the
 * environment ready, builds the persistent fixture, takes the operator from the workboard and
 * lands the loop's report. runDrillFixStudy shares the target settings but prepares its own
 * fixture and hands the report back to its caller.
 */
#include "frobbits/drills/fix.hpp"

#include <vector>

#include "frobbits/compile_job.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/drills/run.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits::drills {
namespace {

constexpr std::int64_t kFixtureAttempts = 3;

// The operator of the job's first row; "wemble" without a readable board, a row or an
// assigned operator.
std::string jobOperator(const std::string& jobId) {
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return std::string(kDrillOperator);
  for (const auto& row : rows.value()) {
    // The first row with the job id decides. If that row is unassigned the search ends with the
    // default operator, even if a later row with the same id names someone.
    if (row.rowJobId != jobId) continue;
    if (row.rowOperator.empty() || row.rowOperator == "unassigned") return std::string(kDrillOperator);
    return row.rowOperator;
  }
  return std::string(kDrillOperator);
}

}  // namespace

CompileTarget fixtureCompileTarget(const DrillFixture& fixture, std::int64_t attempts) {
  CompileTarget target;
  target.ctVeyrinConfig = fixture.fixtureVeyrinConfig;
  target.ctVeyrinAuthority = fixture.fixtureAuthority;
  target.ctVeyrinTarget = fixture.fixtureTarget;
  target.ctRepository = fixture.fixtureRepository;
  target.ctMaxAttempts = attempts;
  target.ctMode = CompileMode::ClosedLoop;
  target.ctLanding = "diff-apply";
  target.ctImplementationRingDepth = defaultImplementationRingDepth;
  target.ctImplementationIterationMax = defaultImplementationIterationMax;
  return target;
}

std::string drillFixRun(const std::string& drillId) {
  // Overwritten on each match, so the last entry would win if an id were repeated.
  const CompileDrill* found = nullptr;
  for (const auto& drill : compileDrills())
    if (drill.drillId == drillId) found = &drill;
  if (!found) return "drill-fix-run: unknown drill: " + drillId + "\n" + compileDrillsText();
  const CompileDrill& drill = *found;

  if (auto ready = workboard::ensureWorkboardReady(); !ready)
    return "drill-fix-run: environment not ready\nerror: " + ready.error();
  // Throws a failed build, which ends the command before any row is read.
  const auto fixture = materializeDrillFixture(fixturesRootPath(), fixtureMachineWemblePath(), drill.drillId, drill);
  // The row belongs to the drill's stage, so drill-hs-202 runs as whoever holds
  // "drill-compile-stage-002".
  const std::string jobId = drillWorkboardJobId(drill);
  const std::string operatorName = jobOperator(jobId);
  const auto report =
      runClosedCompileLoopWithContext(operatorName, fixtureCompileTarget(fixture, kFixtureAttempts), "");
  // Landed whatever the loop reports; success and failure are not told apart here.
  return landCompileResult(operatorName, jobId, "drill-fix-run", report);
}

frobbit::FrobbitReport runDrillFixStudy(const std::string& operatorName, const std::string& runLabel,
                                        const CompileDrill& drill, std::int64_t ringDepth, std::int64_t budget) {
  // Failure arrives as a value here, unlike in drillFixRun, and becomes a failed report, so the
  // caller has one result type to handle.
  const auto fixture = prepareStudyDrillFixture(runLabel, drill);
  if (!fixture) return frobbit::FrobbitReport{false, 0, "fixture unavailable: " + fixture.error()};
  // Ring depth and budget travel beside the target, whose implementation fields still hold the
  // defaults.
  return runStudyCompileLoop(operatorName, fixtureCompileTarget(fixture.value(), kFixtureAttempts), ringDepth, budget);
}

}  // namespace frobbits::drills
