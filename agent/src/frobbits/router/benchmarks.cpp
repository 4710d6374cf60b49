// Router rows: benchmark texts, bounties, challenges and the self checks.
#include <array>

#include "frobbits/bounties/ledger.hpp"
#include "frobbits/challenges/implement.hpp"
#include "frobbits/challenges/zuriduraza.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/routes/quarn.hpp"
#include "frobbits/router/services.hpp"

namespace frobbits::router {

// This and the next function have external linkage, so router sources other than this one can
// reach the same services. Both leave their list unread.
std::string cogQuarnEchoPipeline(const Args&) { return routes::cogQuarnEchoPipeline(); }
std::string cogWorkboardDispatch(const Args&) { return routes::cogWorkboardDispatch(); }

namespace {

std::string benchmarksText(const Args&) { return docs::benchmarksText(); }
std::string bountyLeaderboard(const Args&) { return bounties::bountyLeaderboardRoute(); }
// Order matters: the operator comes first, then the powerup id, as in the usage text. at() would
// throw on a short list, but the exactly(2) row refuses such a call before it gets here.
std::string buyPowerup(const Args& a) { return frobbits::buyPowerup(a.at(0), a.at(1)); }

// Two arguments take the compile target of the manifest; five name it, and their attempt
// count is read first, before the manifest or any service is touched.
std::string challengeAccelerateImplement(const Args& a) {
  // The row admits two or five words, so anything that is not five falls through to the manifest
  // branch with just a[0] and a[1] present.
  if (a.size() == 5) {
    const auto attempts = readPositiveCount(a[4]);
    if (!attempts) return "challenge-accelerate-implement expects a positive attempt count";
    // Builds the target from the command line: a[2] is the config, a[3] the repository and a[4]
    // the attempt limit. The authority and target name stay unset, and mode, landing and the ring
    // and iteration limits take fixed values, so this branch does not call readCompileTarget.
    CompileTarget target;
    target.ctVeyrinConfig = a[2];
    target.ctVeyrinAuthority = std::nullopt;
    target.ctVeyrinTarget = std::nullopt;
    target.ctRepository = a[3];
    target.ctMaxAttempts = *attempts;
    target.ctMode = CompileMode::ClosedLoop;
    target.ctLanding = "diff-json";
    target.ctImplementationRingDepth = defaultImplementationRingDepth;
    target.ctImplementationIterationMax = defaultImplementationIterationMax;
    return challenges::challengeAccelerateImplement(a[0], a[1], target);
  }
  // Two different failures are told apart. The outer result fails when the target could not be
  // obtained, and its error text is shown; a successful result can still hold nothing, which means
  // no target is configured. Both tests must come before the double dereference in the final call.
  const auto manifest = readCompileTarget();
  if (!manifest) return "challenge-accelerate-implement: compile target unavailable\nerror: " + manifest.error();
  if (!manifest.value())
    return "challenge-accelerate-implement: configure compile-veyrin-config and compile-repo in manifest.txt first";
  return challenges::challengeAccelerateImplement(a[0], a[1], *manifest.value());
}

std::string challengeAccelerateRun(const Args& a) { return challenges::challengeAccelerateRun(a[0], a[1]); }
std::string challengeRubricText(const Args&) { return docs::challengeRubricText(); }
std::string challengesText(const Args&) { return docs::challengesText(); }
std::string codingChallengesText(const Args&) { return docs::codingChallengesText(); }
std::string cogOnlineEvidenceSelfTest(const Args&) { return evidence::cogOnlineEvidenceSelfTest(); }

// The shapes treat surplus words differently. With aloneOnly, "cog-workboard-dispatch x" is
// answered as an unknown command, while aloneOrRefused answers the same mistake with the row's
// usage text. The memoryQuery handler is not defined here; it is the one that jobs.cpp defines for
// memory-query.
constexpr std::array rows = {
    Row{"benchmarks", ignored(), "", &benchmarksText},
    Row{"bounty-leaderboard", ignored(), "", &bountyLeaderboard},
    Row{"buy-powerup", exactly(2), "buy-powerup expects <operator> <powerup-id>", &buyPowerup},
    Row{"challenge-accelerate-implement", oneOf(2, 5),
        "challenge-accelerate-implement expects <workflow-id-or-bounty-id> <manager> [<veyrin.config> <repo> "
        "<positive-attempts>]",
        &challengeAccelerateImplement},
    Row{"challenge-accelerate-run", exactly(2), "challenge-accelerate-run expects <bounty-id> <operator>",
        &challengeAccelerateRun},
    Row{"challenge-rubric", ignored(), "", &challengeRubricText},
    Row{"challenges", ignored(), "", &challengesText},
    Row{"coding-challenges", ignored(), "", &codingChallengesText},
    Row{"cog-quarn-echo-pipeline", aloneOnly(), "", &cogQuarnEchoPipeline},
    Row{"cog-memory-query", wholeList(), "", &memoryQuery},  // the service of memory-query
    Row{"cog-online-evidence-self-test", aloneOrRefused(), "cog-online-evidence-self-test expects no arguments",
        &cogOnlineEvidenceSelfTest},
    Row{"cog-workboard-dispatch", aloneOnly(), "", &cogWorkboardDispatch},
};

}  // namespace

std::span<const Row> benchmarkRows() { return rows; }

}  // namespace frobbits::router
