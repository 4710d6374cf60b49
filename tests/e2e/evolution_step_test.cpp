// `evolution-step` against the Quarn stand-in: the batch tool's own figures are charged to the
// session, whatever a collected model output claims.
#include <gtest/gtest.h>

#include <optional>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

namespace wb = frobbits::workboard;

// Two assigned jobs go out in one batch under a session of 10 calls. The answer, the event log and
// a later status command must agree on the charge.
TEST(EvolutionStepCommand, ChargesTheWorkReportAndNotTheModelOutput) {
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  {
    // The board is prepared in this process through the library; the scope ends before the
    // programs are started on the same world.
    InWorld in(world);
    ASSERT_TRUE(wb::ensureWorkboardReady());
    for (const auto& [id, op] : {std::pair{"gan-plan-001", "ledger"}, std::pair{"gan-compile-001", "wrench"}})
      ASSERT_TRUE(wb::updateWorkboardJob(id, [op = std::string(op)](frobbits::WorkboardRow r) {
        // The step is expected to select exactly these two rows, so each needs both the assigned
        // status and an operator.
        r.rowStatus = "assigned";
        r.rowOperator = op;
        return r;
      }));
  }
  // The scripted output imitates the batch tool's own figure. If it were believed, the observed
  // count would be -999 instead of 3.
  world.write("standin-world/quarn/output/q-1", "job-id=q-1; status=done\nbatch-provider-calls: -999");
  world.setEnv("CORVANE_FIXED_TIME", "2025-03-07T14:15:00Z");
  ASSERT_TRUE(world.run("corvane-agent", {"evolution-start", "10"}).out.starts_with("evolution-start: ok\n"));
  const auto step = world.run("frobbits", {"evolution-run", "2"});
  EXPECT_TRUE(step.out.starts_with("evolution-step: ok\nselected: gan-plan-001,gan-compile-001\n"
                                   "reserved-provider-calls: 3\nobserved-provider-calls: 3\nsession-settle: ok\n"))
      << step.out;
  // 10 allocated less 3 used leaves 7; two jobs shared one batch.
  EXPECT_NE(step.out.find("used-provider-calls: 3\nremaining-provider-calls: 7\njobs: 2\nbatches: 1\n"
                          "updated: 20250307T141500Z\n\nworkboard-dispatch: ok\n"),
            std::string::npos)
      << step.out;
  // The last three fields go from 10, 0, 10 at the start to 3, 3, 7 on settling: the amount, the
  // total used and what remains.
  EXPECT_EQ(world.read(".frobbits-evaluation/evolution-events.log"),
            "20250307T141500Z\t20250307T141500Z\tstart\t10\t0\t10\n"
            "20250307T141500Z\t20250307T141500Z\tsettle\t3\t3\t7\n");
  const auto status = world.run("corvane-agent", {"evolution-status"});
  EXPECT_TRUE(status.out.starts_with("evolution-session:\nsession-id: 20250307T141500Z\n")) << status.out;
  EXPECT_NE(status.out.find("updated: 20250307T141500Z\nbatchable-open: "), std::string::npos) << status.out;
}

}  // namespace
}  // namespace corvane::e2e
