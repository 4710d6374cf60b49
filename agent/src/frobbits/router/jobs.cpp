// Router rows: jobs, bounties, memory, museum, notebook, powerups, rings, roster, the profile
// note and the router prompt.
#include <array>

#include "frobbits/docs/meta.hpp"
#include "frobbits/academy/ring_report.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/academy/trial_run.hpp"
#include "frobbits/assessments/commands.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/memory/routes.hpp"
#include "frobbits/notebook.hpp"
#include "frobbits/museum.hpp"
#include "frobbits/notes.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/powerups.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/routes.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/returns.hpp"

namespace frobbits::router {

// The six handlers before the unnamed namespace have external linkage, so other router sources can
// use them as well as the table below.
std::string jobs(const Args&) { return routes::jobsRoute(); }
std::string leaderboard(const Args&) { return routes::leaderboardRoute(); }
std::string match(const Args&) { return routes::matchRoute(); }
std::string returns(const Args&) { return workboard::returnsRoute(); }
std::string roster(const Args&) { return frobbits::assessments::rosterRoute(); }
// Also the handler of cog-memory-query in benchmarks.cpp, so a change here alters both commands.
// The list is passed on whole, with its length unchecked.
std::string memoryQuery(const Args& args) { return memory::memoryQueryRoute(args); }

namespace {

std::string memoryPack(const Args& args) { return memory::memoryPackRoute(args); }
std::string vadireText(const Args&) { return docs::vadireText(); }
std::string vadireBounties(const Args&) { return catalog::vadireBountiesText(); }
std::string morphismsText(const Args&) { return docs::morphismsText(); }
// The handler shares its name with the museum namespace. That works because a name in front of ::
// is looked up without regard to functions, so museum:: still finds the namespace.
std::string museum(const Args&) { return museum::museumRoute(); }
// One argument studies the exhibit alone; a second names the student.
std::string museumStudy(const Args& a) {
  // The size test keeps a[1] from being read when no student was given. The view borrows from the
  // list, which outlives the call.
  return museum::museumStudyRoute(a.at(0), a.size() > 1 ? std::optional<std::string_view>(a[1]) : std::nullopt);
}
std::string notebook(const Args&) { return notebookRoute(); }
std::string notebookRecord(const Args& args) { return notebookRecordRoute(args); }
// Converted explicitly because a row handler must return a std::string of its own.
std::string onlineEvidencePolicyText(const Args&) { return std::string(evidence::onlineEvidencePolicyText()); }
std::string powerupInventory(const Args& a) { return powerupInventoryRoute(a.at(0)); }
// The catalogue function returns a reference to its static text; returning by value here copies
// it, so the caller may append to the answer without changing the listing.
std::string powerupsText(const Args&) { return frobbits::powerupsText(); }
// Reads the project note under a fixed name, so the command line cannot choose another note.
std::string profile(const Args&) { return readProjectNote("profile"); }
std::string progressionStatus(const Args& a) { return academy::progressionStatusRoute(a[0]); }
// The answer is whatever runRepl returns, so it does not exist until that call has finished.
std::string repl(const Args&) { return runRepl(); }
std::string ringStudyReport(const Args&) { return academy::ringStudyReportRoute(); }
std::string ringStudyResults(const Args&) { return academy::ringStudyResultsRoute(); }

// The row's shape decides what its handler may assume. museum-study admits one or two words and
// its handler tests for the second, while powerup-inventory and progression-status admit exactly
// one and read it directly. The wholeList rows pass on even an empty list, so those services need
// their own check.
constexpr std::array rows = {
    Row{"jobs", ignored(), "", &jobs},
    Row{"leaderboard", ignored(), "", &leaderboard},
    Row{"match", ignored(), "", &match},
    Row{"memory-pack", wholeList(), "", &memoryPack},
    Row{"memory-query", wholeList(), "", &memoryQuery},
    Row{"vadire", ignored(), "", &vadireText},
    Row{"vadire-bounties", ignored(), "", &vadireBounties},
    Row{"morphisms", ignored(), "", &morphismsText},
    Row{"museum", ignored(), "", &museum},
    Row{"museum-study", oneOf(1, 2), "museum-study expects <exhibit-id> [student]", &museumStudy},
    Row{"notebook", ignored(), "", &notebook},
    Row{"notebook-record", wholeList(), "", &notebookRecord},
    Row{"online-evidence-policy", ignored(), "", &onlineEvidencePolicyText},
    Row{"powerup-inventory", exactly(1), "powerup-inventory expects <operator>", &powerupInventory},
    Row{"powerups", ignored(), "", &powerupsText},
    Row{"profile", ignored(), "", &profile},
    Row{"progression-status", exactly(1), "progression-status expects <operator>", &progressionStatus},
    Row{"repl", ignored(), "", &repl},
    Row{"returns", ignored(), "", &returns},
    Row{"ring-study-report", ignored(), "", &ringStudyReport},
    Row{"ring-study-results", ignored(), "", &ringStudyResults},
    Row{"roster", ignored(), "", &roster},
};

}  // namespace

// The span stays valid for the whole run because the table behind it has static storage.
std::span<const Row> jobRows() { return rows; }

}  // namespace frobbits::router
