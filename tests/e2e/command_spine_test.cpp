// The command spine of corvane-agent and frobbits: start-up, both dispatchers, their unknown-word
// answers, and the usage texts of the agent's own words, which touch nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "goldens.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs both programs with words chosen to show how arguments are split, which words each program
// knows, and what it prints for the rest. The help and list texts are spelled out in full here, so
// adding, dropping or moving a word in the programs fails these tests until the constants follow.
// The agent splits a single argument into words and the router never does, which is why similar
// arguments have different expected answers. Usage texts are checked with wrong argument counts,
// so those calls end before any work starts.
const std::string kAgentHelp =
    "corvane-agent: frobbits work client (REPL enabled)\n"
    "docs: frobbit.skein/projects/frobbit/notes/corvane-agent-stack.txt\n"
    "usage: corvane-agent [repl|stack|setup|init|environment-setup|match|jobs|roster|agents|agent-enrol|"
    "agent-traits-set|returns|assessments|workboard|leaderboard|assign|auto-assign|realize|workboard-realize|"
    "dispatch|workboard-realize-batch|quarn-dispatch|workboard-dispatch|compile|development-submit|"
    "development-state|development-continue|compile-drills|coding-challenges|compiler-challenges|compile-target|"
    "compile-run|economy|economy-prices|powerups|buy-powerup|powerup-inventory|workflow-store|workflow-create|"
    "workflow-programs|workflow-create-program|workflow-state|workflow-advance|workflow-continue|workflow-revise|"
    "workflow-replan|workflow-reassign|workflow-link-workboard|firm-workflows|firm-academy-curriculum|"
    "firm-academy-ledger|firm-academy-run|academy|academy-curriculum|academy-closed-loop-curriculum|"
    "academy-closed-loop-ledger|academy-closed-loop-exam|academy-closed-loop-eligibility|academy-ledger|"
    "academy-exam|academy-trial|academy-experience|academy-teachers|academy-teacher-qualify|"
    "academy-teaching-start|academy-teaching-start-direct|academy-teaching-steer|academy-teaching-direct|"
    "academy-teaching-step|academy-teaching-apply|academy-teaching-revert|academy-teaching-assess|"
    "academy-teaching-sessions|progression-status|academy-ring-study|ring-study-results|ring-study-report|vadire|"
    "firms|firms-leaderboard|museum|museum-study|scrapheap|scrapheap-challenges|scrapheap-forage|"
    "scrapheap-reorganize|scrapheap-assemble|scrapheap-assess|scrapheap-activities|scrapheap-leaderboard|"
    "challenge-accelerate-implement|submit-job|submit-jobs-file|evolution-start|evolution-status|evolution-step|"
    "evolution-run|evolution-close|institution-start|institution-status|institution-step|institution-run|"
    "institution-stop|notebook|notebook-record|memory-query|memory-pack|quarn|cog-quarn-echo-pipeline|"
    "cog-workboard-dispatch|turn|--help|--list]\n";

// Only the first line is held here; the router test checks the rest of the help by its last line
// and its number of lines.
const std::string kRouterHelpFirstLine =
    "frobbits: asynchronous work environment for the frobbit + pallex + quarn + mirelant + veyrin stack\n";

// The router's words in their visible order, as --list shows them.
const std::string kRouterList =
    "[\"repl\",\"stack\",\"profile\",\"world\",\"roster\",\"agents\",\"agent-enrol\",\"agent-create\","
    "\"agent-delete\",\"agent-destroy\",\"agent-traits-set\",\"assessments\",\"academy\","
    "\"academy-curriculum\",\"academy-closed-loop-curriculum\",\"academy-closed-loop-ledger\","
    "\"academy-closed-loop-exam\",\"academy-closed-loop-eligibility\",\"academy-ledger\","
    "\"academy-exam\",\"academy-trial\",\"academy-experience\",\"academy-teachers\","
    "\"academy-teacher-qualify\",\"academy-teaching-start\",\"academy-teaching-start-direct\","
    "\"academy-teaching-steer\",\"academy-teaching-direct\",\"academy-teaching-step\","
    "\"academy-teaching-apply\",\"academy-teaching-revert\",\"academy-teaching-assess\","
    "\"academy-teaching-sessions\",\"progression-status\",\"academy-ring-study\",\"ring-study-results\","
    "\"ring-study-report\",\"museum\",\"museum-study\",\"scrapheap\",\"scrapheap-challenges\","
    "\"scrapheap-forage\",\"scrapheap-reorganize\",\"scrapheap-assemble\",\"scrapheap-assess\","
    "\"scrapheap-activities\",\"scrapheap-leaderboard\",\"online-evidence-policy\","
    "\"cog-online-evidence-self-test\",\"workboard\",\"workboard-assign\",\"workboard-auto-assign\","
    "\"workboard-realize\",\"workboard-realize-batch\",\"workboard-dispatch\",\"submit-job\","
    "\"submit-jobs-file\",\"evolution-start\",\"evolution-status\",\"evolution-step\",\"evolution-run\","
    "\"evolution-close\",\"institution-start\",\"institution-status\",\"institution-step\","
    "\"institution-run\",\"institution-stop\",\"quarn\",\"cog-quarn-echo-pipeline\","
    "\"cog-workboard-dispatch\",\"returns\",\"leaderboard\",\"jobs\",\"match\",\"setup\",\"init\","
    "\"environment-setup\",\"benchmarks\",\"challenges\",\"coding-challenges\",\"compiler-challenges\","
    "\"retrieval-challenges\",\"challenge-rubric\",\"seed-test\",\"seed-level-1\",\"seed-run-level-1\","
    "\"seed-level-2\",\"seed-run-level-2\",\"compile-drills\",\"compile\",\"development-submit\","
    "\"development-state\",\"development-continue\",\"compile-target\",\"drill-run\",\"drill-fix-run\","
    "\"drill-stage\",\"agent-compile-run\",\"assess-drill\",\"seed-compare-level-2\","
    "\"seed-compare-level-2-soft\",\"seed-leaderboard-level-2-soft\",\"arenas\",\"morphisms\",\"vadire\","
    "\"economy\",\"economy-prices\",\"powerups\",\"buy-powerup\",\"powerup-inventory\","
    "\"workflow-store\",\"workflow-create\",\"workflow-programs\",\"workflow-create-program\","
    "\"workflow-state\",\"workflow-advance\",\"workflow-continue\",\"workflow-revise\","
    "\"workflow-replan\",\"workflow-reassign\",\"workflow-link-workboard\",\"firm-workflows\","
    "\"firm-academy-curriculum\",\"firm-academy-ledger\",\"firm-academy-run\",\"vadire-bounties\","
    "\"challenge-accelerate-run\",\"challenge-accelerate-implement\",\"bounty-leaderboard\",\"firms\","
    "\"firms-leaderboard\",\"memory-query\",\"memory-pack\",\"memory-write-repair\",\"notebook\","
    "\"notebook-record\",\"cog-memory-query\",\"wallet\",\"environment\",\"terminal\",\"compute\","
    "\"--help\",\"--list\"]";

// Without a line feed find gives npos, and substr then returns the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each word stands between two quotes, so four quotes mean two words. This holds only while no
// word contains a quote itself.
std::size_t listItems(const std::string& display) {
  return static_cast<std::size_t>(std::count(display.begin(), display.end(), '"')) / 2;
}

TEST(AgentStartup, NoWordsEndWithTheMissingOptionLine) {
  World world;
  // No argument, an empty one and a blank one all leave no words, because a single argument is
  // split at white space first.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{""}, std::vector<std::string>{" \t"}}) {
    const auto r = world.run("corvane-agent", args);
    // This is the one failing start: status 1, nothing on standard output and the message on the
    // error stream. Unknown words, by contrast, end with status 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "corvane-agent: user error (missing plinx option)\n");
  }
}

TEST(AgentStartup, TheSelfCheckWordAloneRunsTheSelfCheck) {
  World world;
  // The blanks around the second form vanish in the split, so it is the same lone word.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"effects-ring-check"}, std::vector<std::string>{" effects-ring-check "}}) {
    const auto r = world.run("corvane-agent", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "effects-ring-check: ok\ninduction stages ok for depth0/1/nested/branch/unbounded\n");
  }
}

TEST(AgentStartup, TheSelfCheckWordMustStandAlone) {
  World world;
  // A second word makes it an ordinary unknown option, whether it comes as its own argument or out
  // of the split. Case counts too.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"effects-ring-check", "extra"}, std::vector<std::string>{"effects-ring-check extra"},
        std::vector<std::string>{"EFFECTS-RING-CHECK"}}) {
    const auto r = world.run("corvane-agent", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("unknown corvane-agent option: ", 0), 0u) << r.out;
  }
  // The list after the word shows that the single argument really was split in two.
  EXPECT_EQ(firstLine(world.run("corvane-agent", {"effects-ring-check extra"}).out),
            "unknown corvane-agent option: effects-ring-check [\"extra\"]");
}

TEST(AgentStartup, OneArgumentIsSplitAndSeveralStayAsGiven) {
  World world;
  // Split at tabs, line feeds and no-break spaces; U+2028 is no white space.
  EXPECT_EQ(firstLine(world.run("corvane-agent", {"zz\ta\nb\xc2\xa0" "c\xe2\x80\xa8" "d"}).out),
            "unknown corvane-agent option: zz [\"a\",\"b\",\"c\\8232d\"]");
  // With two or more arguments nothing is split or dropped: "a b" stays one word and the empty
  // argument is kept.
  EXPECT_EQ(firstLine(world.run("corvane-agent", {"zz", "a b", ""}).out),
            "unknown corvane-agent option: zz [\"a b\",\"\"]");
}

TEST(AgentDispatcher, AnswersUnknownWordsWithTheHelpText) {
  World world;
  // Without the dashes "help" is no known word, so it gets the unknown-word line and then the same
  // text that --help prints.
  const auto help = world.run("corvane-agent", {"help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "unknown corvane-agent option: help []\n" + kAgentHelp + "\n");
  EXPECT_EQ(world.run("corvane-agent", {"--help", "x"}).out, kAgentHelp + "\n");
  // The arguments are shown as Haskell string literals. Control characters get names and others
  // their decimal code, so U+00E9 becomes \233. The \& after it keeps the following digit 1 from
  // being read as part of the code, which would make it \2331.
  const auto escaped = world.run("corvane-agent", {"zz", "\"", "\\", "\t", "\x7f", "\xc3\xa9" "1"});
  EXPECT_EQ(firstLine(escaped.out), "unknown corvane-agent option: zz [\"\\\"\",\"\\\\\",\"\\t\",\"\\DEL\",\"\\233\\&1\"]");
}

TEST(AgentDispatcher, ListsItsWordsAsOneListDisplay) {
  World world;
  const auto r = world.run("corvane-agent", {"--list", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("[\"repl\",\"stack\",\"setup\",", 0), 0u);
  EXPECT_TRUE(r.out.ends_with(",\"turn\",\"--help\",\"--list\"]\n"));
  // 113 words, counted from 226 quotes.
  EXPECT_EQ(listItems(r.out), 113u);
}

TEST(AgentDispatcher, ForwardsItsListAndNothingElse) {
  World world;
  // Forwarded although --list does not name it.
  EXPECT_EQ(world.run("corvane-agent", {"vadire-bounties"}).out.rfind("unknown", 0), std::string::npos);
  // The first three are words of the router's list that the agent does not pass on. "Repl" differs
  // from a known word only in its capital.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"workboard-assign", "a", "b"},
                                               std::vector<std::string>{"memory-write-repair", "a", "b", "c", "d", "e"},
                                               std::vector<std::string>{"world"}, std::vector<std::string>{"Repl"}}) {
    const auto r = world.run("corvane-agent", args);
    // The blank after the word makes the match cover the whole word and not just the beginning of
    // a longer one.
    EXPECT_EQ(r.out.rfind("unknown corvane-agent option: " + args[0] + " ", 0), 0u) << r.out;
  }
  // The same call with the same five arguments is known to the router, so the refusal above is the
  // agent's own.
  const auto writeBack = world.run("frobbits", {"memory-write-repair", "a", "b", "c", "d", "e"});
  EXPECT_EQ(writeBack.status, 0);
  EXPECT_EQ(writeBack.out.rfind("unknown", 0), std::string::npos) << writeBack.out;
}

TEST(FrobbitsProgram, EntersTheRouterWithItsArgumentsUnsplit) {
  World world;
  // An empty first argument is still taken as the word. It shows as two blanks in a row before the
  // list, where the agent would report a missing option.
  const auto empty = world.run("frobbits", {"", "x"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out.rfind("unknown frobbits option:  [\"x\"]\n" + kRouterHelpFirstLine, 0), 0u) << empty.out;
  EXPECT_TRUE(empty.out.ends_with("usage: frobbits [see --list]\n\n"));
  // Counts the unknown-word line, the help text and the closing blank line together.
  EXPECT_EQ(std::count(empty.out.begin(), empty.out.end(), '\n'), 22);
  // A single argument with blanks stays one word.
  EXPECT_EQ(firstLine(world.run("frobbits", {"academy exam"}).out), "unknown frobbits option: academy exam []");
  const auto list = world.run("frobbits", {"--list"});
  EXPECT_EQ(list.out.rfind("[\"repl\",\"stack\",\"profile\",\"world\",", 0), 0u);
  EXPECT_TRUE(list.out.ends_with(",\"compute\",\"--help\",\"--list\"]\n"));
  EXPECT_EQ(listItems(list.out), 143u);
  // Compares the full text, so the order of the words is fixed as well as their number.
  EXPECT_EQ(list.out, kRouterList + "\n");
  EXPECT_EQ(world.run("frobbits", {"--help", "x"}).out.rfind(kRouterHelpFirstLine, 0), 0u);
}

TEST(AgentDispatcher, OwnWordsAnswerWrongShapesWithTheirUsageTexts) {
  const std::string compileRun = "compile-run expects <job-id> [<veyrin.config> <repo> [positive-attempts]]";
  const std::string quarn = "quarn expects <option> [args...]  (proxies resolved quarn binary)";
  // Each entry pairs a wrong argument list with the usage text it must get. For compile-run the
  // accepted counts are one, three and four arguments, so none, two and five are tried.
  std::vector<Golden> goldens = {
      {{"assign"}, "assign expects <operator> <job-id>"},
      {{"assign", "a"}, "assign expects <operator> <job-id>"},
      {{"auto-assign"}, "auto-assign expects <job-id>"},
      {{"auto-assign", "a", "b"}, "auto-assign expects <job-id>"},
      {{"compile-run"}, compileRun},
      {{"compile-run", "j", "c"}, compileRun},
      {{"compile-run", "j", "c", "r", "4", "x"}, compileRun},
      {{"quarn"}, quarn},
      {{"turn", "a", "b"}, "turn expects zero or one job-id"},
  };
  // These words take exactly one count, so they are tried with none and with two. The usage text
  // repeats the word that was typed, even where several words share one meaning of the argument.
  for (const char* word :
       {"dispatch", "quarn-dispatch", "workboard-dispatch", "workboard-realize-batch"}) {
    const std::string usage = std::string(word) + " expects a positive integer job count";
    goldens.push_back({{word}, usage});
    goldens.push_back({{word, "1", "2"}, usage});
  }
  // The same two wrong shapes for the words that take a single job id.
  for (const char* word : {"realize", "workboard-realize"}) {
    const std::string usage = std::string(word) + " expects <job-id>";
    goldens.push_back({{word}, usage});
    goldens.push_back({{word, "a", "b"}, usage});
  }
  expectGoldens("corvane-agent", goldens);
}

TEST(AgentDispatcher, CompileRunReadsItsAttemptCountFirst) {
  World world;
  // Beyond zero, negatives and malformed numbers, the last two test overflow. 18446744073709551619
  // is 2^64 + 3 and would wrap to a valid 3 in 64 bits; 9223372036854775808 is 2^63, one more than
  // a signed 64-bit value holds. A blank after the number is refused, though one before it is
  // accepted below.
  for (const char* bad : {"0", "-2", "- 4", "3x", "3 ", "2.5", "+3", "", "18446744073709551619", "9223372036854775808"}) {
    const auto r = world.run("corvane-agent", {"compile-run", "j", "c", "r", bad});
    // The job, configuration and repository given here are mere letters; the count is judged
    // before they matter, so its message is the entire output.
    EXPECT_EQ(r.out, "compile-run expects a positive attempt count\n") << '"' << bad << '"';
  }
  // Parentheses may be nested and may hold blanks, and hexadecimal and octal forms count as
  // numbers. The last value is 2^63 - 1, the largest accepted.
  for (const char* good : {"4", "(4)", " 4", "( 4 )", "((4))", "0x4", "0o4", "9223372036854775807"}) {
    const auto r = world.run("corvane-agent", {"compile-run", "j", "c", "r", good});
    // Only shows that the count was accepted, since each usage text contains "expects". The run
    // may still fail later over the made-up job, so its status is not checked.
    EXPECT_EQ(r.out.find("expects"), std::string::npos) << '"' << good << "\" " << r.out;
  }
}

}  // namespace
}  // namespace corvane::e2e
