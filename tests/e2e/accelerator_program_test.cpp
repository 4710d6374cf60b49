// corvane-accelerator run as a program in temporary folders: reports on standard output
// exactly, raised errors on standard error with status 1, and state files under
// <repository root>/brannock/accelerators.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs corvane-accelerator in a temporary repo folder and compares its output, exit status and
// state file. Tests of stored state begin with init, which creates the file at this path, then
// change it with further commands and read it back as text. Refusals come in two kinds, an answer
// on standard output with status 0 and a raised error with status 1, and both must leave the files
// alone. The path is relative because repo holds no .git of its own; inside a repository the
// program prints an absolute one.
const std::string kPath = "./brannock/accelerators/w/q/n.json";

// Each instance owns its own World, so a test, or one round of a loop, starts without any state
// file.
struct Accelerator {
  World world;
  Accelerator() {
    // The sample words read their state from this folder. A test can set the variable again later
    // to make them fail.
    world.setEnv("accelerator_datadir", (fixturePath("") / ".." / ".." / "agent" / "data").string());
    // A fixed clock makes the stamps comparable: this value is stored as 2026-12-27 07:00:00 UTC.
    world.setEnv("CORVANE_FIXED_TIME", "2026-12-27T07:00:00Z");
    // Writing a file creates the repo folder, which has to exist because it is the default working
    // directory.
    world.write("repo/.keep", "");
  }
  fs::path repo() const { return world.root() / "repo"; }
  RunResult run(const std::vector<std::string>& args, const fs::path& cwd = {}) const {
    return world.run("corvane-accelerator", args, cwd.empty() ? repo() : cwd);
  }
  // For commands that must succeed with nothing on standard error. A failed check is recorded but
  // does not stop the test, and the output is returned either way.
  std::string ok(const std::vector<std::string>& args) const {
    const auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  }
  std::string state() const { return world.read("repo/brannock/accelerators/w/q/n.json"); }
};

TEST(AcceleratorProgram, ListRefusalsAndUnknownWords) {
  Accelerator a;
  EXPECT_EQ(a.ok({"--list"}),
            R"(["--list","source-check","sample","sample-status","init","status","set-slot","set-agent","attempt",)"
            R"("accept","packet","advance"])");
  for (const std::string word : {"--list", "sample", "sample-status", "source-check"}) {
    EXPECT_EQ(a.ok({word, "x"}), word + " expects no arguments");
  }
  // Option words are matched with their case, so Init is unknown even though init exists.
  EXPECT_EQ(a.ok({"Init", "w"}), "unknown accelerator option: Init");
  EXPECT_EQ(a.ok({""}), "unknown accelerator option: ");
  const auto none = a.run({});
  // No word at all is a raised error with status 1, while an unknown word is an answer with status
  // 0.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "corvane-accelerator: user error (missing corvane-accelerator option)\n");
  EXPECT_NE(a.ok({"sample"}).find("\"name\": \"qxc1\""), std::string::npos);
  const std::string status = a.ok({"sample-status"});
  // Searching backwards from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(status.rfind("tovanic/core accelerator qxc1 current=1\n", 0), 0u);
  EXPECT_NE(status.find("  eddy: open; attempts=0; latest=none; responsibility=\n"), std::string::npos);
  EXPECT_EQ(a.ok({"source-check"}).substr(0, 17), "source-check: ok\n");

  // A data folder without the sample state: the two sample words raise the file error.
  a.world.setEnv("accelerator_datadir", (a.world.root() / "nodata").string());
  for (const std::string word : {"sample", "sample-status"}) {
    const auto r = a.run({word});
    EXPECT_EQ(r.status, 1) << word;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("corvane-accelerator: ", 0), 0u) << r.err;
  }
  // Unlike the sample words, source-check does not fail on an absent folder; it reports each file
  // as missing and still says ok.
  EXPECT_EQ(a.ok({"source-check"}), "source-check: ok\nc++ accelerator source: missing\nruntime: c++20\nqxc1.json: missing\n");
}

TEST(AcceleratorProgram, UsageTexts) {
  Accelerator a;
  // Each case is exactly one argument short: init gets two of its three, packet three of four,
  // accept four of five.
  const struct {
    std::vector<std::string> args;
    std::string usage;
  } cases[] = {
      {{"init", "w", "q"}, "init expects: <wemble> <quessel> <name> [--agents ...] [--slots n] [--objective text] [--force]"},
      {{"status", "w", "q"}, "status expects: <wemble> <quessel> <name> [--all]"},
      {{"packet", "w", "q", "n"}, "packet expects: <wemble> <quessel> <name> <agent> [--slot n]"},
      {{"set-slot", "w", "q", "n"},
       "set-slot expects: <wemble> <quessel> <name> <slot> [--objective text] [--status text]"},
      {{"advance", "w", "q"}, "advance expects: <wemble> <quessel> <name> [--force]"},
      {{"set-agent", "w", "q", "n", "ed"},
       "set-agent expects: <wemble> <quessel> <name> <agent> <slot> [--responsibility text] [--paths a,b] "
       "[--lookahead text] [--plan text] [--patch-goal text] [--notes text]"},
      {{"attempt", "w", "q", "n", "ed"},
       "attempt expects: <wemble> <quessel> <name> <agent> <slot> [--status text] [--patch ref] "
       "[--json-patch-sha256 hash] [--verification text] [--error text] [--note text]"},
      {{"accept", "w", "q", "n", "ed"},
       "accept expects: <wemble> <quessel> <name> <agent> <slot> [--skip] [--patch ref] [--json-patch-sha256 hash] "
       "[--ledger-path path] [--sequence n] [--note text]"},
  };
  for (const auto& c : cases) {
    const auto r = a.run(c.args);
    EXPECT_EQ(r.out, c.usage);
    EXPECT_EQ(r.status, 0);
    // The argument count is checked before anything is stored, so no file may appear.
    EXPECT_TRUE(r.written.empty()) << c.usage;
  }
}

TEST(AcceleratorProgram, InitWritesRefusesAndForces) {
  Accelerator a;
  EXPECT_EQ(a.ok({"init", "w", "q", "n"}), "wrote " + kPath);
  const std::string first = a.state();
  EXPECT_NE(first.find("  \"created_at\": \"2026-12-27 07:00:00 UTC\",\n  \"updated_at\": \"2026-12-27 07:00:00 UTC\","),
            std::string::npos);
  EXPECT_NE(first.find("  \"agents\": [\n    \"ed\",\n    \"edd\",\n    \"eddy\"\n  ],\n  \"global_objective\": \"\","),
            std::string::npos);
  // Without --slots the highest slot index is 7, so index 8 must be absent.
  EXPECT_NE(first.find("\"index\": 7,"), std::string::npos);
  EXPECT_EQ(first.find("\"index\": 8,"), std::string::npos);
  EXPECT_EQ(a.ok({"status", "w", "q", "n"}).substr(0, 28), "w/q accelerator n current=1\n");

  EXPECT_EQ(a.ok({"init", "w", "q", "n", "--slots", "2"}), "accelerator already exists: " + kPath);
  // A --force followed by another word does not count as force, so the existing file is kept.
  EXPECT_EQ(a.ok({"init", "w", "q", "n", "--slots", "2", "--force", "yes"}), "accelerator already exists: " + kPath);
  EXPECT_EQ(a.state(), first);
  // A bare --force replaces the file: the new one has two slots, and index 3 is gone.
  EXPECT_EQ(a.ok({"init", "w", "q", "n", "--slots", "2", "--force"}), "wrote " + kPath);
  EXPECT_EQ(a.state().find("\"index\": 3,"), std::string::npos);

  // Inside a repository the state lands under its top folder.
  a.world.write("repo/top/.git/HEAD", "ref: refs/heads/main\n");
  a.world.write("repo/top/sub/.keep", "");
  // Started two levels down, the program climbs to the folder holding .git. The state already
  // stored under repo does not block this init, because the two files have different paths.
  const auto r = a.run({"init", "w", "q", "n"}, a.repo() / "top" / "sub");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + (a.repo() / "top").string() + "/brannock/accelerators/w/q/n.json");
  EXPECT_TRUE(a.world.pathExists("repo/top/brannock/accelerators/w/q/n.json"));
}

TEST(AcceleratorProgram, InitSlotCountsAndRefusedNames) {
  const struct {
    std::vector<std::string> slots;
    // The highest slot index expected. Counts below 1 are raised to 1, text that is not a plain
    // number ("x", "3 ") or an absent value gives the default 7, and of two values only the first
    // is used.
    int count;
  } cases[] = {{{"--slots", "3"}, 3}, {{"--slots", "0"}, 1}, {{"--slots", "-2"}, 1}, {{"--slots", "x"}, 7},
               {{"--slots", "3", "4"}, 3}, {{"--slots", "3 "}, 7}, {{"--slots"}, 7}};
  for (const auto& c : cases) {
    // A fresh world for each case, since a second init without --force would refuse.
    Accelerator a;
    std::vector<std::string> args = {"init", "w", "q", "n"};
    args.insert(args.end(), c.slots.begin(), c.slots.end());
    ASSERT_EQ(a.ok(args), "wrote " + kPath);
    const std::string text = a.state();
    // The comma closes the number, so a search for index 1 cannot match 10. For a count of 3,
    // index 3 must be there and index 4 must not.
    EXPECT_NE(text.find("\"index\": " + std::to_string(c.count) + ","), std::string::npos) << c.count;
    EXPECT_EQ(text.find("\"index\": " + std::to_string(c.count + 1) + ","), std::string::npos) << c.count;
  }
  Accelerator a;
  // 100001 is one above the limit. 4000000000 does not fit a signed 32-bit int; wrapped, it would
  // be -294967296 and pass as a count of 1, so it has to meet the same refusal.
  for (const std::string count : {"4000000000", "100001"}) {
    const auto big = a.run({"init", "w", "q", "n", "--slots", count});
    EXPECT_EQ(big.out, "init expects a slot count of at most 100000");
    EXPECT_TRUE(big.written.empty());
  }
  EXPECT_FALSE(a.world.pathExists("repo/brannock"));

  const struct {
    std::vector<std::string> args;
    // The expected error, or empty where only fragments are checked. Words are taken by position,
    // so in "init w q --slots 3" the name is --slots. With both -w and "q q" wrong the quessel is
    // reported, which shows that it is checked before the wemble.
    std::string err;
  } refused[] = {
      {{"init", "w", "q", "n", "--agents", "a,b"}, "invalid agent name: a,b"},
      {{"init", "w", "q", "--slots", "3"}, "invalid accelerator name: --slots"},
      {{"init", "-w", "q q", "n", "--objective-file", "missing"}, ""},
      {{"init", "-w", "q q", "n"}, "invalid quessel name: q q"},
      {{"init", "-w", "q", " n "}, "invalid wemble name: -w"},
  };
  for (const auto& c : refused) {
    const auto r = a.run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, "corvane-accelerator: " + c.err + "\n");
    } else {  // the objective file is read before any name is checked
      EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("invalid"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.written.empty()) << c.err;
  }
  EXPECT_FALSE(a.world.pathExists("repo/brannock"));
}

TEST(AcceleratorProgram, WorkedSequenceOnTwoSlots) {
  Accelerator a;
  a.ok({"init", "w", "q", "n", "--slots", "2", "--objective", "ship"});
  EXPECT_EQ(a.ok({"set-agent", "w", "q", "n", "ed", "1", "--paths", "b,a"}), "wrote " + kPath);
  EXPECT_EQ(a.ok({"advance", "w", "q", "n"}), "wrote " + kPath);  // not ready: nothing moves
  EXPECT_EQ(a.ok({"status", "w", "q", "n"}).substr(0, 28), "w/q accelerator n current=1\n");
  // Slot 1 has a track for each of the three default agents, and all three must be settled before
  // advance moves on. A skipped track counts as settled.
  a.ok({"accept", "w", "q", "n", "ed", "1"});
  a.ok({"accept", "w", "q", "n", "edd", "1", "--skip"});
  a.ok({"accept", "w", "q", "n", "eddy", "1"});
  a.ok({"advance", "w", "q", "n"});
  // With --all the finished slot 1 is listed too, although the cursor is already on slot 2.
  const std::string status = a.ok({"status", "w", "q", "n", "--all"});
  EXPECT_EQ(status.rfind("w/q accelerator n current=2\nformat: QX_FORK_ACCELERATOR_V1\nobjective: ship\nslot 1: complete \n"
                         "  ed: accepted; attempts=0; latest=none; responsibility=\n  edd: skipped;", 0),
            0u)
      << status;
  // The paths were given as b,a and are stored sorted.
  EXPECT_NE(a.state().find("\"owned_paths\": [\n            \"a\",\n            \"b\"\n          ]"), std::string::npos);
  // At the last slot, with every track accepted, the cursor stays.
  for (const std::string agent : {"ed", "edd", "eddy"}) a.ok({"accept", "w", "q", "n", agent, "2"});
  // Slot 2 is the last of two, so even --force has nowhere to move the cursor.
  a.ok({"advance", "w", "q", "n", "--force"});
  EXPECT_EQ(a.ok({"status", "w", "q", "n"}).substr(0, 28), "w/q accelerator n current=2\n");
  // Blanks around the agent name are dropped, and without --slot the packet is for the current
  // slot, here 2.
  EXPECT_EQ(a.ok({"packet", "w", "q", "n", " ed "}), "w/q n slot 2 agent ed\nobjective: \nresponsibility: \n"
                                                      "owned paths: \npatch goal: \nplan: \nlookahead: \nnotes: \n");
  EXPECT_EQ(a.ok({"packet", "w", "q", "n", "ed", "--slot", "1"}).substr(0, 22), "w/q n slot 1 agent ed\n");
  // A well-formed name that has no track is answered with status 0; only a malformed name raises
  // an error.
  EXPECT_EQ(a.ok({"packet", "w", "q", "n", "zed"}), "agent zed is not active in slot 2");
}

TEST(AcceleratorProgram, RecordMembers) {
  Accelerator a;
  a.ok({"init", "w", "q", "n", "--slots", "1"});
  a.world.write("repo/F", "  done\n");
  // The note is read from the file F in the working directory, and its content "  done\n" is
  // stored trimmed, as done.
  a.ok({"accept", "w", "q", "n", "ed", "1", "--skip", "--sequence", "12", "--note-file", "F"});
  // --status is followed directly by another option, so it has no value and the stored status is
  // the default, draft. --patch still receives its p.
  a.ok({"attempt", "w", "q", "n", "edd", "1", "--status", "--patch", "p"});
  const std::string text = a.state();
  // The exact text fixes the order of the members as well as their values. Options that were not
  // given are stored as null, and the sequence as a number without quotes.
  EXPECT_NE(text.find("\"accepted\": {\n            \"created_at\": \"2026-12-27 07:00:00 UTC\",\n"
                      "            \"status\": \"skipped\",\n            \"patch\": null,\n"
                      "            \"json_patch_sha256\": null,\n            \"ledger_path\": null,\n"
                      "            \"sequence\": 12,\n            \"note\": \"done\"\n          },"),
            std::string::npos)
      << text;
  // In an attempt the absent hash and verification are null, but the absent error and note are
  // empty strings.
  EXPECT_NE(text.find("\"attempts\": [\n            {\n              \"created_at\": \"2026-12-27 07:00:00 UTC\",\n"
                      "              \"status\": \"draft\",\n              \"patch\": \"p\",\n"
                      "              \"json_patch_sha256\": null,\n              \"verification\": null,\n"
                      "              \"error\": \"\",\n              \"note\": \"\"\n            }\n          ],"),
            std::string::npos)
      << text;
}

TEST(AcceleratorProgram, RefusalsLeaveTheFileAsItWas) {
  Accelerator a;
  a.ok({"init", "w", "q", "n", "--slots", "2"});
  const std::string before = a.state();
  const struct {
    std::vector<std::string> args;
    int status;
    // The table also fixes the order of checks: packet looks up slot 9 before it judges the name
    // -bad, and the quessel is judged before the wemble. A refused name is quoted as it was typed,
    // blanks included. An empty err on a failing case means its wording is not compared.
    std::string out, err;
  } cases[] = {
      {{"advance", "w", "q", "--force"}, 1, "", "invalid accelerator name: --force"},
      {{"status", "-w", "-q", "n"}, 1, "", "invalid quessel name: -q"},
      {{"packet", "w", "q", "n", "-bad", "--slot", "9"}, 0, "unknown slot: 9", ""},
      {{"packet", "w", "q", "n", "-bad"}, 1, "", "invalid agent name: -bad"},
      {{"accept", "w", "q", "n", " -x ", "1"}, 1, "", "invalid agent name:  -x "},
      {{"accept", "w", "q", "n", "ed", "1", "--note-file", "missing"}, 1, "", ""},
      {{"set-slot", "w", "q", "other", "1"}, 0, "missing accelerator state: ./brannock/accelerators/w/q/other.json", ""},
  };
  for (const auto& c : cases) {
    const auto r = a.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.err << c.out;
    EXPECT_EQ(r.out, c.out);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, "corvane-accelerator: " + c.err + "\n");
    }
    EXPECT_TRUE(r.written.empty()) << c.err << c.out;
    // Compared after every case, so a refusal that changes the file is caught at the command that
    // did it.
    EXPECT_EQ(a.state(), before);
  }
  // Refusing an absent state must not leave a lock file beside the place where it would be.
  EXPECT_FALSE(a.world.pathExists("repo/brannock/accelerators/w/q/other.json.lock"));
  // A state with a foreign format is refused with an answer, and its text must survive unchanged.
  a.world.write("repo/brannock/accelerators/w/q/n.json", "{\"format\":\"X\"}");
  EXPECT_EQ(a.ok({"set-slot", "w", "q", "n", "1", "--status", "done"}), "invalid accelerator format: X");
  EXPECT_EQ(a.state(), "{\"format\":\"X\"}");
}

}  // namespace
}  // namespace corvane::e2e
