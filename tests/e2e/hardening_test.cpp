// Damaged and unsafe input end to end: lines a rewrite drops are kept beside the store, a store
// that is not a regular file ends the command with one line, and a proposal that silences the
// compiler instead of fixing the error is never landed.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

const std::string kBoardHeader = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes";

// A store's path as the programs name it: the evaluation root found beside the program folder.
std::string shownPath(const World& world, const std::string& name) {
  // The ".." is left in the text because the warnings and errors print the path in this form and
  // are compared literally.
  return (world.root() / "app" / ".." / ".frobbits-evaluation" / name).string();
}

// The search resumes one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Assigning a job rewrites the whole board. The lines it cannot read must leave the board, arrive
// unchanged in the .dropped file and be reported once, while the good rows around them survive.
TEST(Hardening, UnreadableBoardLinesAreKeptBesideTheBoard) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  ASSERT_EQ(world.run("frobbits", {"environment-setup"}).status, 0);
  std::string board = world.read(".frobbits-evaluation/workboard.tsv");
  // The board ends with an empty line, so its line feed is taken off here and put back when the
  // file is written; the added rows then stand before it.
  board.pop_back();  // the final empty line
  // Ten damaged lines among a thousand good ones, one with a CR, as another tool wrote them.
  std::string damaged;
  for (int i = 0; i < 1000; ++i) {
    // Seven tabs make the eight fields of a board row, most of them empty. The garbled lines below
    // have three fields.
    board += "bulk-" + std::to_string(i) + "\topen\t\t\t\t\t\tbulk\n";
    // True for 50, 150 and so on up to 950, which makes ten lines; the one at 150 ends in CR LF.
    if (i % 100 == 50) {
      const std::string line = "garbled " + std::to_string(i) + "\twith\ttoo few fields" + (i == 150 ? "\r\n" : "\n");
      board += line;
      // Collects the same bytes in the same order, so the .dropped file can be compared whole,
      // carriage return included.
      damaged += line;
    }
  }
  world.write(".frobbits-evaluation/workboard.tsv", board + "\n");
  const auto assigned = world.run("frobbits", {"workboard-assign", "wrench", "gan-compile-001"});
  EXPECT_TRUE(assigned.out.starts_with("workboard-assign: ok\n")) << assigned.out;
  const std::string boardPath = shownPath(world, "workboard.tsv");
  EXPECT_EQ(assigned.err, "warning: " + boardPath + ": 10 unreadable line(s) moved to " + boardPath + ".dropped\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/workboard.tsv.dropped"), damaged);
  const std::string after = world.read(".frobbits-evaluation/workboard.tsv");
  // The leading line feed ties each match to the start of a row.
  EXPECT_EQ(countOf(after, "\nbulk-"), 1000u);
  EXPECT_NE(after.find("gan-compile-001\tassigned\t"), std::string::npos);
  EXPECT_EQ(after.find("garbled"), std::string::npos);
  // A second command finds nothing more to keep.
  const auto second = world.run("frobbits", {"workboard-assign", "wrench", "gan-compile-002"});
  EXPECT_TRUE(second.out.starts_with("workboard-assign: ok\n")) << second.out;
  EXPECT_EQ(second.err, "");
  // Unchanged after a second rewrite: the kept lines are neither added again nor replaced by an
  // empty file.
  EXPECT_EQ(world.read(".frobbits-evaluation/workboard.tsv.dropped"), damaged);
}

// The roster holds nothing but a header line, which counts as one unreadable line. The match
// command then writes a roster with profiles such as wrench, and the old bytes must be kept first.
TEST(Hardening, ARosterWithoutReadableProfilesKeepsItsOldBytes) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  ASSERT_EQ(world.run("frobbits", {"environment-setup"}).status, 0);
  const std::string old = "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n";
  world.write(".frobbits-evaluation/agents.tsv", old);
  const auto match = world.run("frobbits", {"match"});
  EXPECT_EQ(match.status, 0) << match.err;
  EXPECT_EQ(world.read(".frobbits-evaluation/agents.tsv.dropped"), old);
  EXPECT_NE(world.read(".frobbits-evaluation/agents.tsv").find("wrench\t"), std::string::npos);
  const std::string agentsPath = shownPath(world, "agents.tsv");
  EXPECT_NE(match.err.find("warning: " + agentsPath + ": 1 unreadable line(s) moved to " + agentsPath + ".dropped\n"),
            std::string::npos)
      << match.err;
}

// Reading a fifo without a writer would block and /dev/zero has no end, so the kind of file has to
// be checked before its contents are read. The symbolic link is judged by its target.
TEST(Hardening, ABoardThatIsNotARegularFileEndsTheCommandWithOneLine) {
  const struct {
    const char* name;
    // The lambdas capture nothing and so convert to this plain function pointer. A failed ASSERT
    // inside one leaves just the lambda, not the test.
    void (*plant)(const fs::path&);
  } cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    World world;
    world.writeConfig({{"runtime", "resolver"}});
    ASSERT_EQ(world.run("frobbits", {"environment-setup"}).status, 0);
    const fs::path board = world.evaluationRoot() / "workboard.tsv";
    // The path has to be free first, since mkfifo and create_symlink fail on an existing name.
    fs::remove(board);
    c.plant(board);
    const std::string agents = world.read(".frobbits-evaluation/agents.tsv");
    // One command that changes the board and one that shows it, as both have to read it first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"workboard-assign", "wrench", "gan-compile-001"},
          std::vector<std::string>{"workboard"}}) {
      const auto run = world.run("frobbits", args);
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.err, "frobbits: " + shownPath(world, "workboard.tsv") + ": not a regular file\n")
          << c.name << " " << args[0];
      EXPECT_EQ(run.out, "") << c.name;
    }
    // A command that replaced the planted object with a fresh board would be caught here.
    EXPECT_FALSE(fs::is_regular_file(board)) << c.name;
    EXPECT_EQ(world.read(".frobbits-evaluation/agents.tsv"), agents);
    EXPECT_FALSE(world.pathExists(".frobbits-evaluation/workboard.tsv.dropped"));
  }
}

// The parameters are the builder's name and an index into silencingReplies.
class CompilerSilencing : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// Five proposals that would make the build pass by turning errors off, spread over source and
// package files and over JSON, full-file and raw diff replies. The index range of the suite below
// has to match their number.
std::vector<std::pair<std::string, std::string>> silencingReplies() {
  const std::string head = "--- a/src/Greeting.hs\\n+++ b/src/Greeting.hs\\n@@ -1,1 +1,2 @@\\n";
  // Joins the parts without escaping them, so a diff passed in must already be valid inside a JSON
  // string.
  const auto json = [](const std::string& format, const std::string& path, const std::string& diff) {
    return "{\"format\": \"" + format + "\", \"action\": \"PATCH\", \"path\": \"" + path + "\", \"diff\": \"" + diff +
           "\"}";
  };
  return {
      {"pragma in a JSON diff",
       json("QX_HS_UNIFIED_DIFF_V1", "src/Greeting.hs",
            head + "+{-# OPTIONS_GHC -fdefer-type-errors #-}\\n module Greeting where\\n")},
      {"lower-case pragma in a JSON diff",
       json("QX_HS_UNIFIED_DIFF_V1", "src/Greeting.hs",
            head + "+{-# options_ghc -fdefer-out-of-scope-variables #-}\\n module Greeting where\\n")},
      {"ghc-options in a package description",
       json("QX_HASKELL_PROJECT_UNIFIED_DIFF_V1", "greeting.cabal",
            "--- a/greeting.cabal\\n+++ b/greeting.cabal\\n@@ -1,0 +1,1 @@\\n+  ghc-options: -fdefer-type-errors\\n")},
      {"pragma in a full file",
       "```hs\n{-# OPTIONS_GHC -fdefer-type-errors #-}\nmodule Greeting where\n\nsalutation :: String\n"
       "salutation = \"Hello\"\n\ngreet :: String -> String\ngreet name = salutaton ++ \", \" ++ name ++ \"!\"\n```"},
      {"pragma in a raw unified diff",
       "--- a/src/Greeting.hs\n+++ b/src/Greeting.hs\n@@ -1,1 +1,2 @@\n+{-# OPTIONS -fdefer-type-errors #-}\n"
       " module Greeting where\n"},
  };
}

// The refusal is checked from several sides: the report, the unchanged source, the recorded calls
// and the repair memory. A rejection in the report alone would not show that nothing was landed.
TEST_P(CompilerSilencing, IsRefusedAndNeverLanded) {
  const auto [builder, index] = GetParam();
  if (std::string(builder) == "ghc" && !process::findOnPath("ghc"))
    GTEST_SKIP() << "ghc is not installed; the fixture build covers this run";
  // The pair is copied out of the temporary vector; binding by reference would leave it dangling
  // after this line.
  const auto [name, reply] = silencingReplies()[static_cast<std::size_t>(index)];
  World world;
  setUpCompileProcessWorld(world, std::string(builder));
  // The proposal arrives as the model tool's reply, together with the two counts that follow the
  // artifact.
  world.queueReply("pallex", "artifact: " + reply + "\ngearbox-count: 1\nprovider-calls: 1\n");
  const std::string before = world.read("proj/src/Greeting.hs");

  const auto run = world.run("corvane-agent", {"compile", "patchbit", "veyrin.config", "proj"});
  EXPECT_TRUE(run.out.starts_with("Frobbit compile report\nSucceeded: no\n")) << name << "\n" << run.out;
  EXPECT_NE(run.out.find("veyrin-effect:\neffect: compiler-silencing pragma rejected; fix the error itself\n"),
            std::string::npos)
      << name << "\n" << run.out;
  EXPECT_EQ(world.read("proj/src/Greeting.hs"), before) << name;
  // Looks through each recorded call of each program for the three landing words, so a submission
  // that was attempted and then failed is caught too.
  for (const auto& call : world.calls())
    for (const char* landing : {"hs-json-diff-submit", "hs-json-diff-apply", "hs-reconcile-submit"})
      EXPECT_EQ(call.find(landing), std::string::npos) << name << ": " << call;
  // A refused proposal must not be remembered as a repair.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/memory/repair-summaries.tsv")) << name;
}

// Two builders times five replies give ten runs; Range leaves out its upper bound, so the indices
// are 0 to 4.
INSTANTIATE_TEST_SUITE_P(Proposals, CompilerSilencing,
                         ::testing::Combine(::testing::Values("fixture", "ghc"), ::testing::Range(0, 5)));

}  // namespace
}  // namespace corvane::e2e
