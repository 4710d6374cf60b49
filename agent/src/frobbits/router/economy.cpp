// Router rows: economy, environment, evolution, firms and institution.
#include <array>

#include "frobbits/academy/firm_ledger.hpp"
#include "frobbits/academy/firms.hpp"
#include "frobbits/docs/meta.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/evolution.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/institution.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/routes.hpp"

namespace frobbits::router {

// environment-setup, init and setup (and the agent's own three words) share this service.
std::string environmentSetup(const Args&) { return workboard::environmentSetupRoute(); }

namespace {

// Handlers with an unnamed parameter belong to rows that ignore their arguments, so surplus words
// are dropped without a message.
std::string economyText(const Args&) { return docs::economyText(); }
// The frobbits:: qualifier is required. An unqualified economyPricesText would find this handler
// first, hiding the outer function, and the call without arguments would not compile. firmsText
// and firmsLeaderboardText below need it for the same reason.
std::string economyPricesText(const Args&) { return frobbits::economyPricesText(); }
std::string environmentText(const Args&) { return docs::environmentText(); }
std::string evolutionClose(const Args&) { return evolution::evolutionCloseRoute(); }
// evolution-run and evolution-step share one service; its texts name evolution-step.
std::string evolutionStep(const Args& args) { return evolution::evolutionStepRoute(args[0]); }
// The provider-call budget is passed on as text. The row guarantees one word but not a valid
// number, so "evolution-start abc" still reaches the service.
std::string evolutionStart(const Args& args) { return evolution::evolutionStartRoute(args[0]); }
std::string evolutionStatus(const Args&) { return evolution::evolutionStatusRoute(); }
std::string firmAcademyCurriculumText(const Args&) { return academy::firmAcademyCurriculumText(); }
std::string firmAcademyLedger(const Args&) { return academy::firmAcademyLedgerRoute(); }
// The firm comes first and the curriculum second. Both are plain strings, so swapping them would
// compile without complaint.
std::string firmAcademyRun(const Args& args) { return academy::firmAcademyRunRoute(args[0], args[1]); }
std::string firmWorkflows(const Args& args) { return workflow::firmWorkflowsRoute(args[0]); }
std::string firmsText(const Args&) { return frobbits::firmsText(); }
std::string firmsLeaderboardText(const Args&) { return frobbits::firmsLeaderboardText(); }
// Like evolutionStart, this hands over an unparsed budget.
std::string institutionStart(const Args& args) { return institution::institutionStartRoute(args[0]); }
std::string institutionStatus(const Args&) { return institution::institutionStatusRoute(); }
std::string institutionStep(const Args&) { return institution::institutionStepRoute(); }
// Since the row ignores its arguments, "institution-stop later" stops the institution just as the
// bare word does.
std::string institutionStop(const Args&) { return institution::institutionStopRoute(); }

// Several words may share a handler: environment-setup and init both run environmentSetup, and
// evolution-run and evolution-step both run evolutionStep. Each row still has its own usage text,
// so a bare "evolution-run" is refused under the name that was typed, although texts from the
// service name evolution-step.
constexpr std::array rows = {
    Row{"economy", ignored(), "", &economyText},
    Row{"economy-prices", ignored(), "", &economyPricesText},
    Row{"environment", ignored(), "", &environmentText},
    Row{"environment-setup", ignored(), "", &environmentSetup},
    Row{"evolution-close", ignored(), "", &evolutionClose},
    Row{"evolution-run", exactly(1), "evolution-run expects <maximum-jobs>", &evolutionStep},
    Row{"evolution-start", exactly(1), "evolution-start expects <provider-calls>", &evolutionStart},
    Row{"evolution-status", ignored(), "", &evolutionStatus},
    Row{"evolution-step", exactly(1), "evolution-step expects <maximum-jobs>", &evolutionStep},
    Row{"firm-academy-curriculum", ignored(), "", &firmAcademyCurriculumText},
    Row{"firm-academy-ledger", ignored(), "", &firmAcademyLedger},
    Row{"firm-academy-run", exactly(2), "firm-academy-run expects <firm-id> <curriculum-id>", &firmAcademyRun},
    Row{"firm-workflows", exactly(1), "firm-workflows expects <firm-id>", &firmWorkflows},
    Row{"firms", ignored(), "", &firmsText},
    Row{"firms-leaderboard", ignored(), "", &firmsLeaderboardText},
    Row{"init", ignored(), "", &environmentSetup},
    Row{"institution-start", exactly(1), "institution-start expects <provider-calls>", &institutionStart},
    Row{"institution-status", ignored(), "", &institutionStatus},
    Row{"institution-step", ignored(), "", &institutionStep},
    Row{"institution-stop", ignored(), "", &institutionStop},
};

}  // namespace

// Returns a view of the static table, with no copy and no limit on how long the caller may hold
// it.
std::span<const Row> economyRows() { return rows; }

}  // namespace frobbits::router
