// The router's usage texts: every row that refuses a shape answers fewer and more arguments
// with its exact usage text, runs nothing and writes nothing.
#include <gtest/gtest.h>

#include "goldens.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Compile, development, drills, workboard, job submission, workflows, academy and agents.
TEST(RouterUsage, CompileWorkboardWorkflowAcademyAndAgentRows) {
  // Each row gives a command word, the argument counts it must refuse, and the exact usage text
  // expected back. Counts that the command accepts are left out: academy-exam takes two arguments,
  // so its row lists 1 and 3. When a command gains or loses an argument, both the counts and the
  // text need to change.
  std::vector<Golden> g;
  addCounts(g, "academy-closed-loop-eligibility", {0, 2}, "academy-closed-loop-eligibility expects <operator>");
  addCounts(g, "academy-closed-loop-exam", {0, 1, 3}, "academy-closed-loop-exam expects <operator> <exam-id>");
  addCounts(g, "academy-exam", {1, 3}, "academy-exam expects <operator> <exam-id>");
  // Zero arguments are valid here, so there is no count on the low side to refuse and both listed
  // counts lie above the limit of one.
  addCounts(g, "academy-experience", {2, 3}, "academy-experience expects zero or one trainee");
  // The text names five arguments, and the refused counts 4 and 6 sit directly on either side of
  // that.
  addCounts(g, "academy-ring-study", {4, 6},
            "academy-ring-study expects <operator> <target> <depths-csv> <iteration-maxes-csv> <repetitions>");
  addCounts(g, "academy-teacher-qualify", {1, 3}, "academy-teacher-qualify expects <vadire> <specialism>");
  addCounts(g, "academy-teachers", {2}, "academy-teachers expects zero or one specialism");
  addCounts(g, "academy-teaching-apply", {1, 3}, "academy-teaching-apply expects <session> <initiator>");
  addCounts(g, "academy-teaching-assess", {2, 4}, "academy-teaching-assess expects <session> <initiator> <suite>");
  // Three arguments are named, yet the refused counts are all below three. This row leaves open
  // what happens to further words after the message. The start, steer, replan and revise rows
  // likewise list only a count that is too small.
  addCounts(g, "academy-teaching-direct", {0, 2}, "academy-teaching-direct expects <session> <initiator> <message>");
  addCounts(g, "academy-teaching-revert", {1, 3}, "academy-teaching-revert expects <session> <initiator>");
  addCounts(g, "academy-teaching-sessions", {2}, "academy-teaching-sessions expects zero or one session");
  addCounts(g, "academy-teaching-start", {3},
            "academy-teaching-start expects <trainee> <specialism> <initiator> <guidance>");
  addCounts(g, "academy-teaching-start-direct", {3},
            "academy-teaching-start-direct expects <trainee> <specialism> <initiator> <guidance>");
  addCounts(g, "academy-teaching-steer", {2}, "academy-teaching-steer expects <session> <initiator> <guidance>");
  addCounts(g, "academy-teaching-step", {0, 2}, "academy-teaching-step expects <session>");
  addCounts(g, "academy-trial", {1, 3}, "academy-trial expects <operator> <suite-id>");

  // Two shapes are valid, with one argument or with four. The refused counts therefore cover both
  // outer sides and the gap between them: 0, then 2 and 3, then 5. This expected text also spans
  // several lines and carries its own final line feed, unlike its one-line neighbours.
  addCounts(g, "agent-compile-run", {0, 2, 3, 5},
            "agent-compile-run expects:\n"
            "  <job-id>  (uses manifest compile target)\n"
            "  <job-id> <veyrin.config> <repo> <positive-attempts>\n");
  addCounts(g, "assess-drill", {0, 2}, "assess-drill expects a drill id", true);
  // Only the empty call is refused, since whatever follows the option is passed on to the proxied
  // binary and there is no upper limit to test.
  addCounts(g, "quarn", {0}, "quarn expects <option> [args...]  (proxies resolved quarn binary)");

  addCounts(g, "development-continue", {0, 2}, "development-continue expects <job-id>");
  addCounts(g, "development-state", {0, 2}, "development-state expects <job-id>");
  addCounts(g, "drill-fix-run", {0, 2}, "drill-fix-run expects a drill id", true);
  addCounts(g, "drill-run", {0, 2}, "drill-run expects a drill id", true);
  addCounts(g, "drill-stage", {0, 2}, "drill-stage expects a stage number");

  addCounts(g, "submit-jobs-file", {0, 2}, "submit-jobs-file expects <tsv-path>");
  addCounts(g, "workboard-assign", {1, 3}, "workboard-assign expects <operator> <job-id>");
  addCounts(g, "workboard-auto-assign", {0, 2}, "workboard-auto-assign expects <job-id>");
  // The text speaks of a positive integer, but what triggers it in this table is the number of
  // arguments, none or two, and not the value of one.
  addCounts(g, "workboard-dispatch", {0, 2}, "workboard-dispatch expects a positive integer job count");
  addCounts(g, "workboard-realize", {0, 2}, "workboard-realize expects <job-id>");
  addCounts(g, "workboard-realize-batch", {0, 2}, "workboard-realize-batch expects a positive integer job count");

  addCounts(g, "workflow-advance", {0, 2}, "workflow-advance expects <workflow-id>");
  addCounts(g, "workflow-continue", {0, 2}, "workflow-continue expects <workflow-id>");
  addCounts(g, "workflow-create", {2, 4}, "workflow-create expects <bounty-id> <firm-id> <manager>");
  addCounts(g, "workflow-create-program", {2, 4}, "workflow-create-program expects <program-id> <firm-id> <manager>");
  addCounts(g, "workflow-link-workboard", {1, 3}, "workflow-link-workboard expects <workflow-id> <job-id>");
  addCounts(g, "workflow-reassign", {2, 4}, "workflow-reassign expects <workflow-id> <stage-id> <manager>");
  addCounts(g, "workflow-replan", {2}, "workflow-replan expects <workflow-id> <manager> <reason>");
  addCounts(g, "workflow-revise", {3}, "workflow-revise expects <workflow-id> <stage-id> <manager> <reason>");
  addCounts(g, "workflow-state", {0, 2}, "workflow-state expects <workflow-id>");
  // The rows above only fill the vector; the comparison with the named program happens here. A row
  // added below this call would not be checked.
  expectGoldens("frobbits", g);
}

// Economy, evolution, firms, institution, jobs, museum, powerups, benchmarks, bounties, self
// checks, scrapheap, seeds and the institution run.
TEST(RouterUsage, EconomyInstitutionMemoryBenchmarkScrapheapAndSeedRows) {
  std::vector<Golden> g;
  addCounts(g, "evolution-run", {0, 2}, "evolution-run expects <maximum-jobs>");
  addCounts(g, "evolution-start", {0, 2}, "evolution-start expects <provider-calls>");
  addCounts(g, "evolution-step", {0, 2}, "evolution-step expects <maximum-jobs>");
  addCounts(g, "firm-academy-run", {1, 3}, "firm-academy-run expects <firm-id> <curriculum-id>");
  addCounts(g, "firm-workflows", {0, 2}, "firm-workflows expects <firm-id>");
  addCounts(g, "institution-start", {0, 2}, "institution-start expects <provider-calls>");

  // The student is optional, so one and two arguments are both valid and the nearest refused
  // counts are 0 and 3.
  addCounts(g, "museum-study", {0, 3}, "museum-study expects <exhibit-id> [student]");
  addCounts(g, "powerup-inventory", {0, 2}, "powerup-inventory expects <operator>");
  addCounts(g, "progression-status", {0, 2}, "progression-status expects <operator>");

  addCounts(g, "buy-powerup", {1, 3}, "buy-powerup expects <operator> <powerup-id>");
  // The bracketed part is taken as a whole or not at all, which makes two and five the valid
  // counts. Three and four arguments, a partly given compile target, must be refused just like 0,
  // 1 and 6.
  addCounts(g, "challenge-accelerate-implement", {0, 1, 3, 4, 6},
            "challenge-accelerate-implement expects <workflow-id-or-bounty-id> <manager> [<veyrin.config> <repo> "
            "<positive-attempts>]");
  addCounts(g, "challenge-accelerate-run", {1, 3}, "challenge-accelerate-run expects <bounty-id> <operator>");
  // Here the valid count is zero, so a single stray argument is enough to be refused.
  addCounts(g, "cog-online-evidence-self-test", {1, 2}, "cog-online-evidence-self-test expects no arguments");

  addCounts(g, "scrapheap-assemble", {2, 4},
            "scrapheap-assemble expects <operator> <challenge-id> <fragment-id,fragment-id,...>");
  addCounts(g, "scrapheap-assess", {0, 2}, "scrapheap-assess expects <activity-id>");
  addCounts(g, "scrapheap-forage", {0, 2}, "scrapheap-forage expects <operator>");
  addCounts(g, "scrapheap-reorganize", {2, 4}, "scrapheap-reorganize expects <operator> <fragment-id> <target-domain>");
  addCounts(g, "seed-run-level-2", {2}, "seed-run-level-2 expects zero or one scenario count");

  addCounts(g, "institution-run", {0, 2}, "institution-run expects <positive-cycles>");
  expectGoldens("frobbits", g);
}

// The same usage texts reach corvane-agent through its forwarded list.
TEST(RouterUsage, ForwardedWordsAnswerTheSameOnTheAgentCommandLine) {
  // A small sample is enough, because the texts themselves are pinned in full by the two tests
  // above. These rows repeat some of the same words, texts and counts, and differ in the program
  // that is asked.
  std::vector<Golden> g;
  addCounts(g, "academy-exam", {1}, "academy-exam expects <operator> <exam-id>");
  addCounts(g, "workflow-reassign", {4}, "workflow-reassign expects <workflow-id> <stage-id> <manager>");
  addCounts(g, "museum-study", {0}, "museum-study expects <exhibit-id> [student]");
  addCounts(g, "institution-run", {2}, "institution-run expects <positive-cycles>");
  expectGoldens("corvane-agent", g);
}

// These words get no usage text when arguments follow; the router reports the whole line as
// unknown and quotes the arguments in brackets. Searching backwards from position 0 can only match
// at the very start, so a result of 0 means that the output begins with this text, while whatever
// comes after it is left open.
TEST(RouterUsage, AloneOnlyWordsWithArgumentsAreUnknown) {
  World world;
  EXPECT_EQ(world.run("frobbits", {"cog-quarn-echo-pipeline", "x"}).out.rfind(
                "unknown frobbits option: cog-quarn-echo-pipeline [\"x\"]\n", 0),
            0u);
  EXPECT_EQ(world.run("frobbits", {"cog-workboard-dispatch", "x"}).out.rfind(
                "unknown frobbits option: cog-workboard-dispatch [\"x\"]\n", 0),
            0u);
  EXPECT_EQ(world.run("corvane-agent", {"cog-workboard-dispatch", "x"}).out.rfind(
                "unknown corvane-agent option: cog-workboard-dispatch [\"x\"]\n", 0),
            0u);
}

}  // namespace
}  // namespace corvane::e2e

namespace corvane::e2e {
namespace {

// The same word can lead to different files: stack reads stack.txt under frobbits and
// corvane-agent-stack.txt under corvane-agent. The four notes have different contents, so a mix-up
// of files shows in the output. Words after the option must not alter what is printed.
TEST(RouterNotes, EachWordShowsItsOwnNoteWhateverFollows) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const std::string notes = "frobbit.skein/projects/frobbit/notes/";
  // Some notes end in a line feed and some do not, on purpose for the checks below. The report
  // adds one line feed of its own either way, so this note is printed with two at the end and the
  // agent's note with one.
  world.write(notes + "stack.txt", "router stack note\n");
  world.write(notes + "corvane-agent-stack.txt", "agent stack note");
  // The carriage return must be gone from the output: the expected text has a plain line feed
  // between the two lines, followed by the file's own last line feed and the added one.
  world.write(notes + "world.txt", "world note\r\nsecond line\n");
  world.write(notes + "profile.txt", "profile note");
  EXPECT_EQ(world.run("frobbits", {"stack"}).out, "router stack note\n\n");
  EXPECT_EQ(world.run("corvane-agent", {"stack", "x"}).out, "agent stack note\n");
  EXPECT_EQ(world.run("frobbits", {"world"}).out, "world note\nsecond line\n\n");
  EXPECT_EQ(world.run("frobbits", {"world", "extra"}).out, world.run("frobbits", {"world"}).out);
  EXPECT_EQ(world.run("frobbits", {"profile", "x"}).out, "profile note\n");
  // Neither world nor profile is the agent's.
  EXPECT_EQ(world.run("corvane-agent", {"world"}).out.rfind("unknown corvane-agent option: world []", 0), 0u);
}

// Since the world has no configuration, a command that got as far as looking for its target would
// have a different error to report. Receiving the attempt count message instead shows that the
// count is checked first.
TEST(RouterCounts, RowsThatReadAnAttemptCountRefuseBadOnesBeforeAnythingRuns) {
  World world;  // no frobbit.config anywhere: nothing could be read or resolved
  // The last value is 2^64 + 3, which would wrap round to a harmless looking 3 in an unsigned
  // 64-bit integer, so it has to be refused for overflow. A trailing space is refused as well,
  // although a leading one is accepted further down.
  for (const char* bad : {"0", "-3", "abc", "2.5", "3 ", "18446744073709551619"}) {
    EXPECT_EQ(world.run("frobbits", {"agent-compile-run", "j", "c", "r", bad}).out,
              "agent-compile-run expects a positive attempt count\n")
        << bad;
  }
  for (const char* bad : {"0", "-1", "abc"}) {
    EXPECT_EQ(world.run("frobbits", {"challenge-accelerate-implement", "w", "m", "c", "r", bad}).out,
              "challenge-accelerate-implement expects a positive attempt count\n")
        << bad;
  }
  // These spellings count as valid numbers: a leading space, parentheses and hexadecimal. The run
  // still has no configuration to work with, so the test does not ask for success, only that no
  // complaint about the expected arguments appears.
  for (const char* good : {" 3", "(3)", "0x3"}) {
    const auto r = world.run("frobbits", {"agent-compile-run", "j", "c", "r", good});
    EXPECT_EQ(r.out.find("expects"), std::string::npos) << good << ": " << r.out;
  }
}

}  // namespace
}  // namespace corvane::e2e

namespace corvane::e2e {
namespace {

// Walks the two-argument form through its failures in order, first without a configuration and
// then with an incomplete manifest, and afterwards shows that the five-argument form depends on
// neither message. The order matters, because the configuration written halfway would hide the
// first error.
TEST(RouterCompileTarget, ChallengeImplementReadsTheManifestOnlyInItsShortForm) {
  World world;
  EXPECT_EQ(world.run("frobbits", {"challenge-accelerate-implement", "w", "m"}).out,
            "challenge-accelerate-implement: compile target unavailable\n"
            "error: frobbit.config not found near executable or working directory\n");
  world.writeConfig({{"runtime", "resolver"}});
  // Only one of the two required settings is present, so half a target must be treated as none.
  // The message names both keys whichever of them is absent.
  world.write(".frobbits-evaluation/manifest.txt", "compile-repo: repo\n");
  EXPECT_EQ(world.run("frobbits", {"challenge-accelerate-implement", "w", "m"}).out,
            "challenge-accelerate-implement: configure compile-veyrin-config and compile-repo in manifest.txt first\n");
  // The long form names its own target and never asks the manifest.
  const auto explicitTarget = world.run("frobbits", {"challenge-accelerate-implement", "w", "m", "c", "r", "2"});
  // The short form's complaint names manifest.txt, so the absence of that word tells the two paths
  // apart. The check below asks only for the command prefix, since the outcome of the run itself
  // is not the subject here.
  EXPECT_EQ(explicitTarget.out.find("manifest"), std::string::npos) << explicitTarget.out;
  EXPECT_EQ(explicitTarget.out.rfind("challenge-accelerate-implement: ", 0), 0u) << explicitTarget.out;
}

// Four arguments fail on shape and get the usage text. Five pass that check and reach the rule on
// the second argument, which refuses proposed because the outcome must be compile-confirmed. The
// world has no configuration, yet neither answer mentions it, so both refusals come before its
// absence is reported.
TEST(RouterWriteBack, MemoryWriteRepairReachesItsServiceOnlyThroughFrobbits) {
  World world;
  EXPECT_EQ(world.run("frobbits", {"memory-write-repair", "a", "b", "c", "d"}).out,
            "memory-write-repair expects: <error-class> <outcome> <evidence-ref> <context> <change>\n");
  EXPECT_EQ(world.run("frobbits", {"memory-write-repair", "a", "proposed", "c", "d", "e"}).out,
            "memory-write-repair failed: trusted repair memory requires compile-confirmed outcome\n");
}

}  // namespace
}  // namespace corvane::e2e
