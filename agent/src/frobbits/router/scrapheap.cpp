// Router rows: the scrapheap, the seed benchmarks and the retrieval challenges.
#include <array>

#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/scrapheap.hpp"
#include "frobbits/scrapheap/assess.hpp"
#include "frobbits/scrapheap/ledger.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/seeds/leaderboard.hpp"
#include "frobbits/seeds/render.hpp"
#include "frobbits/seeds/run.hpp"

namespace frobbits::router {

// Binds the command words for the scrapheap, the seed benchmarks and the retrieval challenges to
// the services that answer them. scrapheapRows hands the constant table to the router, which finds
// a row by its word, fits the arguments to the row's shape and then calls its binding. Bindings
// that read arguments by position rely on that shape for the count. Those above the unnamed
// namespace are shared through services.hpp, so a caller from there must itself bring as many
// arguments as the row demands.
std::string scrapheapAssemble(const Args& a) { return scrapheap::scrapheapAssembleRoute(a[0], a[1], a[2]); }
std::string scrapheapAssess(const Args&) { return unavailable("scrapheap-assess"); }
std::string scrapheapForage(const Args& a) { return scrapheap::scrapheapForageRoute(a[0]); }

namespace {

std::string retrievalChallengesText(const Args&) { return docs::retrievalChallengesText(); }
// The function shares its name with the namespace it calls into. This compiles because the lookup
// of a name before :: passes over functions.
std::string scrapheap(const Args&) { return scrapheap::scrapheapRoute(); }
std::string scrapheapActivities(const Args&) { return scrapheap::scrapheapActivitiesRoute(); }
std::string scrapheapChallengesText(const Args&) { return scrapheap::scrapheapChallengesText(); }
std::string scrapheapLeaderboard(const Args&) { return scrapheap::scrapheapLeaderboardRoute(); }
std::string scrapheapReorganize(const Args& a) {
  return scrapheap::scrapheapReorganizeRoute(a[0], a[1], a[2]);
}
std::string seedCompareLevel2(const Args&) { return seeds::seedCompareLevel2(); }
std::string seedCompareLevel2Soft(const Args&) { return seeds::seedCompareLevel2Soft(); }
std::string seedLeaderboardLevel2Soft(const Args&) { return seeds::seedLeaderboardLevel2Soft(); }
std::string seedLevel1Text(const Args&) { return seeds::seedLevel1Text(); }
std::string seedLevel2Text(const Args&) { return seeds::seedLevel2Text(); }
std::string seedRunLevel1(const Args&) { return seeds::seedRunLevel1(); }
// No argument runs every level-2 scenario (seedRunLevel2); one runs that scenario alone
// (seedRunLevel2Only).
std::string seedRunLevel2(const Args& a) {
  // zeroOrOne sets bits 0 and 1 (mask 3), so the router passes on at most one argument. The empty
  // test has to come first, as at(0) throws on an empty list.
  return a.empty() ? seeds::seedRunLevel2() : seeds::seedRunLevel2Only(a.at(0));
}
std::string seedTestText(const Args&) { return seeds::seedTestText(); }

// The array length is deduced, so a new row needs no count changed. An exactly(3) row has only bit
// 3 set (mask 8): two or four arguments give its usage text and the binding is not run. Rows with
// ignored() accept any arguments, which is why their usage is empty.
constexpr std::array rows = {
    Row{"retrieval-challenges", ignored(), "", &retrievalChallengesText},
    Row{"scrapheap", ignored(), "", &scrapheap},
    Row{"scrapheap-activities", ignored(), "", &scrapheapActivities},
    Row{"scrapheap-assemble", exactly(3),
        "scrapheap-assemble expects <operator> <challenge-id> <fragment-id,fragment-id,...>", &scrapheapAssemble},
    Row{"scrapheap-assess", exactly(1), "scrapheap-assess expects <activity-id>", &scrapheapAssess},
    Row{"scrapheap-challenges", ignored(), "", &scrapheapChallengesText},
    Row{"scrapheap-forage", exactly(1), "scrapheap-forage expects <operator>", &scrapheapForage},
    Row{"scrapheap-leaderboard", ignored(), "", &scrapheapLeaderboard},
    Row{"scrapheap-reorganize", exactly(3), "scrapheap-reorganize expects <operator> <fragment-id> <target-domain>",
        &scrapheapReorganize},
    Row{"seed-compare-level-2", ignored(), "", &seedCompareLevel2},
    Row{"seed-compare-level-2-soft", ignored(), "", &seedCompareLevel2Soft},
    Row{"seed-leaderboard-level-2-soft", ignored(), "", &seedLeaderboardLevel2Soft},
    Row{"seed-level-1", ignored(), "", &seedLevel1Text},
    Row{"seed-level-2", ignored(), "", &seedLevel2Text},
    Row{"seed-run-level-1", ignored(), "", &seedRunLevel1},
    Row{"seed-run-level-2", zeroOrOne(), "seed-run-level-2 expects zero or one scenario count", &seedRunLevel2},
    Row{"seed-test", ignored(), "", &seedTestText},
};

}  // namespace

// The span points into the constexpr array, which has static storage, so it stays valid for the
// whole run.
std::span<const Row> scrapheapRows() { return rows; }

}  // namespace frobbits::router
