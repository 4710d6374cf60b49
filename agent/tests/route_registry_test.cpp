// The agent's route self-description: its size and order, the shape of every test text, and
// that every word it names is one the program answers.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "corvane/core/textform.hpp"
#include "corvaneagent/routes.hpp"
#include "frobbits/agent/forward.hpp"
#include "frobbits/agent/own_words.hpp"

namespace corvaneagent {
namespace {

// Size, first and last entries are pinned together, so an entry added, dropped or moved at either
// end fails here. Entries in the middle are only sampled, at positions 3 and 29.
TEST(RouteRegistry, HoldsItsEntriesInOrder) {
  const auto& routes = verifiedRoutes();
  const auto& optouts = routeOptouts();
  // ASSERT leaves the test at once on a wrong size. The reads of routes[3], routes[29] and back()
  // below rely on that, since operator[] does not check its range.
  ASSERT_EQ(routes.size(), 35u);
  ASSERT_EQ(optouts.size(), 42u);
  EXPECT_EQ(routes.front().routeOption, "--help");
  EXPECT_EQ(routes[3].routeOption, "effects-ring-check");
  EXPECT_EQ(routes.back().routeOption, "quarn");
  EXPECT_EQ(routes.back().routeArgs, std::vector<std::string>{"batch-learning"});
  // The extra parentheses keep the macro from splitting the braced list at its commas. The
  // one-element list in the line above has no comma and needs none.
  EXPECT_EQ(routes[29].routeArgs, (std::vector<std::string>{"operational institution", "--max", "3"}));
  EXPECT_EQ(optouts.front().routeOptoutOption, "dispatch");
  EXPECT_EQ(optouts.back().routeOptoutOption, "firm-academy-run");
  EXPECT_EQ(optouts.back().routeOptoutReason, "uses the production live workflow executor without an academy landing shortcut");
}

// A test text is stored as the source of a small predicate: a backslash and s, an arrow, then
// quoted needles joined by one operator.
TEST(RouteRegistry, TestTextsHaveTheirFixedShape) {
  const auto& routes = verifiedRoutes();
  EXPECT_EQ(routes[0].routePrecog, "\\s -> \"corvane-agent\" `isInfixOf` s");
  // The length proves that one backslash is stored, not two: 6 characters for the head with its
  // blank, 15 for the quoted name and 14 for the rest give 35.
  EXPECT_EQ(routes[0].routePrecog.size(), 35u);
  EXPECT_EQ(routes[7].routePrecog,
            "\\s -> \"FROBBITS_TURN_V1\" `isInfixOf` s && \"workboard-turn:\" `isInfixOf` s");
  EXPECT_EQ(routes[7].routePrecog.size(), 73u);
  EXPECT_EQ(routes[5].routePrecog,
            "\\s -> \"workboard-auto-assign:\" `isInfixOf` s || \"workboard-assign:\" `isInfixOf` s");
  // The pattern takes one needle clause, then further clauses joined only by &&. A needle may hold
  // neither a quote nor a backslash, so none needs escaping, and regex_match must consume the
  // whole text.
  const std::regex all(R"(\\s -> ("[^"\\]+" `isInfixOf` s)( && "[^"\\]+" `isInfixOf` s)*)");
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const auto& p = routes[i].routePrecog;
    // Entry 5 is the one text that joins its clauses with ||. The pattern would reject it, so it
    // is compared word for word above instead.
    if (i == 5) continue;
    EXPECT_TRUE(std::regex_match(p, all)) << i + 1 << ": " << p;
    // The pattern would still let " || " through inside a quoted needle; this search rules that
    // out too. The messages count entries from 1, while the index counts from 0.
    EXPECT_EQ(p.find(" || "), std::string::npos) << i + 1;
  }
}

// The agent dispatcher's own words and its forwarded words, as the dispatcher publishes them.
const std::vector<std::string> kOwnWords = {
    "repl", "stack", "setup", "init", "environment-setup", "match", "jobs", "roster", "returns", "assessments",
    "workboard", "leaderboard", "assign", "auto-assign", "realize", "workboard-realize", "dispatch",
    "workboard-realize-batch", "quarn-dispatch", "workboard-dispatch", "compile-run", "quarn",
    "cog-quarn-echo-pipeline", "cog-workboard-dispatch", "turn", "--help", "--list",
};
// Order matters in this list, because it is compared as a vector. kOwnWords is compared as a set,
// so its order is free.
const std::vector<std::string> kForwardedWords = {
    "compile", "development-submit", "development-state", "development-continue", "compile-drills",
    "coding-challenges", "compiler-challenges", "agents", "agent-enrol", "agent-traits-set", "compile-target",
    "economy", "economy-prices", "powerups", "buy-powerup", "powerup-inventory", "workflow-store", "workflow-create",
    "workflow-programs", "workflow-create-program", "workflow-state", "workflow-advance", "workflow-continue",
    "workflow-revise", "workflow-replan", "workflow-reassign", "workflow-link-workboard", "firm-workflows",
    "firm-academy-curriculum", "firm-academy-ledger", "firm-academy-run", "academy", "academy-curriculum",
    "academy-closed-loop-curriculum", "academy-closed-loop-ledger", "academy-closed-loop-exam",
    "academy-closed-loop-eligibility", "academy-ledger", "academy-exam", "academy-trial", "academy-experience",
    "academy-teachers", "academy-teacher-qualify", "academy-teaching-start", "academy-teaching-start-direct",
    "academy-teaching-steer", "academy-teaching-direct", "academy-teaching-step", "academy-teaching-apply",
    "academy-teaching-revert", "academy-teaching-assess", "academy-teaching-sessions", "progression-status",
    "academy-ring-study", "ring-study-results", "ring-study-report", "vadire", "museum", "museum-study",
    "scrapheap", "scrapheap-challenges", "scrapheap-forage", "scrapheap-reorganize", "scrapheap-assemble",
    "scrapheap-assess", "scrapheap-activities", "scrapheap-leaderboard", "vadire-bounties",
    "challenge-accelerate-run", "challenge-accelerate-implement", "bounty-leaderboard", "firms", "firms-leaderboard",
    "submit-job", "submit-jobs-file", "evolution-start", "evolution-status", "evolution-step", "evolution-run",
    "evolution-close", "institution-start", "institution-status", "institution-step", "institution-run",
    "institution-stop", "notebook", "notebook-record", "memory-query", "memory-pack",
};

TEST(RouteRegistry, NamesOnlyWordsThatTheProgramAnswers) {
  // The registry is checked against the published word lists, and the dispatcher against them too,
  // so a word dropped or misspelt on either side shows here.
  std::set<std::string> own;
  // The set drops repeats, so this comparison proves membership only. A row listed twice would
  // pass here.
  for (const auto& row : frobbits::agent::agentOwnRows()) own.emplace(row.word);
  EXPECT_EQ(own, std::set<std::string>(kOwnWords.begin(), kOwnWords.end()));
  EXPECT_EQ(std::vector<std::string>(frobbits::agent::agentForwardedCommands.begin(),
                                     frobbits::agent::agentForwardedCommands.end()),
            kForwardedWords);
  // effects-ring-check stands in neither word list, yet the registry names it as entry 3, so it
  // has to be added by hand.
  std::set<std::string> answered = {"effects-ring-check"};
  answered.insert(kOwnWords.begin(), kOwnWords.end());
  answered.insert(kForwardedWords.begin(), kForwardedWords.end());
  std::set<std::string> verified, optedOut;
  for (const auto& r : verifiedRoutes()) {
    EXPECT_TRUE(answered.count(r.routeOption)) << r.routeOption;
    // insert returns false in second when the word is already there, so one call both records the
    // word and catches a repeat.
    EXPECT_TRUE(verified.insert(r.routeOption).second) << "twice: " << r.routeOption;
  }
  for (const auto& o : routeOptouts()) {
    EXPECT_TRUE(answered.count(o.routeOptoutOption)) << o.routeOptoutOption;
    EXPECT_TRUE(optedOut.insert(o.routeOptoutOption).second) << "twice: " << o.routeOptoutOption;
    // This works only because the loop above has already filled verified. With both lists free of
    // repeats and disjoint, the 35 routes and 42 opt-outs name 77 different words.
    EXPECT_FALSE(verified.count(o.routeOptoutOption)) << "in both: " << o.routeOptoutOption;
  }
  // These words are answered by the program but appear in neither registry list. The check keeps
  // them from being entered on one side unnoticed.
  for (const char* w : {"roster", "workboard", "powerups"}) {
    EXPECT_FALSE(verified.count(w)) << w;
    EXPECT_FALSE(optedOut.count(w)) << w;
  }
}

// Neighbouring opt-outs share a reason text in three places. The unequal pair 20 and 21 shows that
// the equality is not just one text used throughout.
TEST(RouteRegistry, SharedReasonsAreEqualInPairs) {
  const auto& o = routeOptouts();
  EXPECT_EQ(o[19].routeOptoutReason, o[20].routeOptoutReason);
  EXPECT_EQ(o[22].routeOptoutReason, o[23].routeOptoutReason);
  EXPECT_EQ(o[25].routeOptoutReason, o[26].routeOptoutReason);
  EXPECT_NE(o[20].routeOptoutReason, o[21].routeOptoutReason);
}

// The printed form escapes the strings it holds: the single backslash of the test text comes out
// as two, and its quotes gain a backslash, while backticks stay as they are. An empty argument
// list prints as [].
TEST(RouteRegistry, EntriesPrintInTheirTextForm) {
  EXPECT_EQ(corvane::textform::show(routeOptouts()[0]),
            "RouteOptout {routeOptoutOption = \"dispatch\", routeOptoutReason = \"requires rank-aware frobbits "
            "realization batch\"}");
  EXPECT_EQ(corvane::textform::show(verifiedRoutes()[0]),
            "VerifiedRoute {routeOption = \"--help\", routeArgs = [], routePrecog = \"\\\\s -> \\\"corvane-agent\\\" "
            "`isInfixOf` s\"}");
}

}  // namespace
}  // namespace corvaneagent
