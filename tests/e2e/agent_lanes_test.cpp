// Agent enrolment and deletion end to end: the profile store, then the lane through the workspace runtime
// stand-in found in the world's workspace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "corvane/core/files.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Follows an agent through two stores: its row in agents.tsv and its lane, which the programs
// change by starting the workspace runtime. The profile is handled first and the lane after it, so
// a lane that fails or is skipped leaves the profile change in place and is only reported. Tests
// that expect a lane call workspace() before the first run, then compare the printed answer, the
// stored rows and the runtime calls in the world's log. This constant is the answer to a bad
// agent-delete argument.
const std::string kUsage =
    "agent-delete <name>\n"
    "Removes enrolled profile (if any) and deletes brannock lane quessel-agents/sbx/core/<name>.\n"
    "Catalog seed agents are code-defined; rename seeds separately if a name must leave the roster.\n\n";
// Heads the stores that a test writes by hand; a row below it needs the same nine tab-separated
// columns.
const std::string kHeader = "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n";

class AgentLanes : public ::testing::Test {
 protected:
  // Only the configuration is written here. The workspace stays a separate step, so a test can run
  // without one.
  void SetUp() override { world_.writeConfig({{"runtime", "resolver"}}); }
  // The workspace above the world: machine.wemble with its veyrin.config and the runtime.
  void workspace() const {
    world_.installWorkspaceRuntime();
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before any program looks for it.
    std::ofstream(world_.machineDirectory() / "veyrin.config") << "veyrin\n";
  }
  std::vector<std::string> laneCalls() const {
    std::vector<std::string> lanes;
    // Keeps only the runtime's calls; the tab after the name closes it, so a longer program name
    // cannot match.
    for (const auto& call : world_.calls())
      if (call.starts_with("wemble-runtime\t")) lanes.push_back(call);
    return lanes;
  }
  std::string agents() const { return world_.read(".frobbits-evaluation/agents.tsv"); }
  World world_;
};

TEST_F(AgentLanes, ArgumentErrorsGiveTheUsageAndTouchNothing) {
  // The runtime is installed on purpose: an empty list of lane calls then shows that the name was
  // refused, not that there was nothing to call.
  workspace();
  // The name becomes the last part of the lane's path and an argument of the runtime, so blanks,
  // slashes, dots alone and a leading dash are refused.
  const std::vector<std::vector<std::string>> cases = {
      {"agent-delete"}, {"agent-delete", "a", "b"}, {"agent-delete", ""}, {"agent-delete", "a b"},
      {"agent-delete", "a/b"}, {"agent-delete", "."}, {"agent-delete", ".."}, {"agent-delete", "-rf"},
      {"agent-destroy", ".."},
  };
  for (const auto& args : cases) {
    const auto r = world_.run("frobbits", args);
    EXPECT_EQ(r.out, kUsage) << args.back();
    EXPECT_TRUE(r.written.empty()) << args.back();
  }
  EXPECT_TRUE(laneCalls().empty());
  // A worker word only: the agent's own command line does not know it.
  EXPECT_TRUE(world_.run("corvane-agent", {"agent-delete", "x"}).out.starts_with("unknown corvane-agent option: agent-delete"));
}

TEST_F(AgentLanes, ASeedAgentLeavesTheStoreAndItsLane) {
  workspace();
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "wrench"}).out,
            "agent-delete: ok\nagent: wrench\nprofile: removed\nlane: deleted\nbranch: quessel-agents/sbx/core/wrench\n"
            "done\n\n\n");
  const std::string stored = agents();
  EXPECT_EQ(stored.find("\nwrench\t"), std::string::npos);
  // The deletion seeds the store first and then removes one row. The seven line ends are the
  // header, the five agents left of six, and a closing blank line.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1 + 5 + 1) << stored;
  const fs::path machine = world_.machineDirectory();
  // Comparing the whole list also proves that the runtime was called exactly once.
  EXPECT_EQ(laneCalls(), std::vector<std::string>{
                             "wemble-runtime\trun-program-in\t" + (machine / "machine.quessels").string() +
                             "\tveyrin\torvish-hs\t" + machine.parent_path().string() +
                             "\tbrannock\tdelete-agent-lane\tsbx\tcore\twrench"});
  // agent-destroy is the same service.
  world_.queueReply("wemble-runtime", "", 3);
  // The queued exit 3 appears in the lane line, while the answer still begins with ok because the
  // profile is gone.
  EXPECT_EQ(world_.run("frobbits", {"agent-destroy", "ledger"}).out,
            "agent-delete: ok\nagent: ledger\nprofile: removed\nlane: delete failed exit=3\n\n\n\n\n");
}

TEST_F(AgentLanes, NamesAreExactAndUnenrolledNamesStillLoseTheirLane) {
  workspace();
  // Two rows share the name bob and one differs only in case.
  world_.write(".frobbits-evaluation/agents.tsv", kHeader + "bob\tfrobbit\t1\t\t\t50\t0\t0\t\n" +
                                                      "Bob\tfrobbit\t1\t\t\t50\t0\t0\t\n" +
                                                      "bob\tvadire\t2\t\t\t50\t0\t0\t\n");
  const std::string before = agents();
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "carol"}).out,
            "agent-delete: ok\nagent: carol\nprofile: not enrolled (catalog-only or absent)\nlane: deleted\n"
            "branch: quessel-agents/sbx/core/carol\ndone\n\n\n");
  // Deleting a name that is not enrolled must leave the store unchanged, although its lane is
  // still deleted.
  EXPECT_EQ(agents(), before);
  EXPECT_TRUE(world_.run("frobbits", {"agent-delete", "bob"}).out.starts_with("agent-delete: ok\nagent: bob\nprofile: removed\n"));
  // Both bob rows go in one run and Bob stays, so names are compared with their case.
  EXPECT_EQ(agents(), kHeader + "Bob\tfrobbit\t1\t\t\t50\t0\t0\t\n\n");
  EXPECT_EQ(laneCalls().size(), 2u);
  // The last profile gone, the header stays; the next read seeds the catalogue agents again.
  EXPECT_TRUE(world_.run("frobbits", {"agent-delete", "Bob"}).out.starts_with("agent-delete: ok\nagent: Bob\nprofile: removed\n"));
  EXPECT_EQ(agents(), kHeader + "\n");
}

TEST_F(AgentLanes, WithoutAWorkspaceOrAConfiguration) {
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "wrench"}).out,
            "agent-delete: ok\nagent: wrench\nprofile: removed\nlane: skipped\n"
            "error: machine.wemble not found from cwd or executable\n\n");
  World bare;
  // The workspace is complete here, so the unavailable answer can only come from the absent
  // configuration, and no runtime call may follow.
  bare.installWorkspaceRuntime();
  std::ofstream(bare.machineDirectory() / "veyrin.config") << "veyrin\n";
  const auto r = bare.run("frobbits", {"agent-delete", "wrench"});
  EXPECT_EQ(r.out, "agent-delete: unavailable\nerror: frobbit.config not found near executable or working directory\n");
  EXPECT_TRUE(bare.calls().empty());
}

// A store that is not a file ends the command before any lane is touched.
TEST_F(AgentLanes, AStoreThatIsNotAFile) {
  workspace();
  fs::create_directories(world_.evaluationRoot() / "agents.tsv");
  const auto r = world_.run("frobbits", {"agent-delete", "wrench"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("frobbits: ")) << r.err;
  EXPECT_TRUE(laneCalls().empty());
}

// A runtime that is there but cannot be started is a failed lane deletion, not a missing outcome.
TEST_F(AgentLanes, ARuntimeThatCannotStart) {
  workspace();
  const fs::path runtime = world_.machineDirectory() / "wembles-and-quessels.skein" / "bin" / "wemble-runtime";
  // Mode 0644 takes away the right to execute but leaves the file in place, so the runtime is
  // found and then fails to start. The -1 stands where an exit status would be.
  ASSERT_EQ(::chmod(runtime.c_str(), 0644), 0);
  const std::string out = world_.run("frobbits", {"agent-delete", "wrench"}).out;
  EXPECT_TRUE(out.starts_with("agent-delete: ok\nagent: wrench\nprofile: removed\nlane: delete failed exit=-1\n\ncannot start "))
      << out;
}

TEST_F(AgentLanes, EnrolmentEnsuresTheLane) {
  workspace();
  EXPECT_EQ(world_.run("corvane-agent", {"agent-enrol", "scout-1"}).out,
            "agent-enrol: ok\nagent: scout-1\nstatus: pre-frobbit\nlane: ok\nbranch: quessel-agents/sbx/core/scout-1\n"
            "done\n\nnext: corvane-agent academy-exam scout-1 frobbit-foundation\n\n");
  // A new agent goes to the end of the store with a wallet and record of zero, one skill and one
  // tool.
  EXPECT_TRUE(agents().ends_with("\nscout-1\tpre-frobbit\t0\thaskell\tfrobbit\t0\t0\t0\tenrolled agent\n\n"));
  const fs::path machine = world_.machineDirectory();
  EXPECT_EQ(laneCalls(), std::vector<std::string>{
                             "wemble-runtime\trun-program-in\t" + (machine / "machine.quessels").string() +
                             "\tveyrin\torvish-hs\t" + machine.parent_path().string() +
                             "\tbrannock\tensure-agent-lane\tsbx\tcore\tscout-1"});
  // agent-create is the same service, a worker word only.
  EXPECT_TRUE(world_.run("frobbits", {"agent-create", "scout-2"}).out.starts_with("agent-enrol: ok\nagent: scout-2\n"));
  EXPECT_TRUE(world_.run("corvane-agent", {"agent-create", "scout-3"}).out.starts_with("unknown corvane-agent option: agent-create"));
  const std::string listed = world_.run("corvane-agent", {"agents", "extra", "words"}).out;
  // Six seeds plus scout-1 and scout-2 make 8; the refused scout-3 is not counted. The extra words
  // after agents are ignored.
  EXPECT_NE(listed.find("\n  count: 8\n"), std::string::npos) << listed;
  EXPECT_TRUE(listed.ends_with("  scout-2 (status: pre-frobbit)\n    wallet: 0\n    reliability: 0%\n"
                               "    record: 0 completed, 0 failed\n    skills: haskell\n    tools: frobbit\n"
                               "    context: enrolled agent\n\n\n"));
  // A failing lane does not undo the enrolment.
  world_.queueReply("wemble-runtime", "", 4, "no lane");
  // The runtime's exit status and its error text are both shown, and the hint about the next step
  // is still printed.
  EXPECT_EQ(world_.run("frobbits", {"agent-enrol", "scout-4"}).out,
            "agent-enrol: ok\nagent: scout-4\nstatus: pre-frobbit\nlane: failed exit=4\n\nno lane\n\n"
            "next: corvane-agent academy-exam scout-4 frobbit-foundation\n\n");
  EXPECT_NE(agents().find("\nscout-4\t"), std::string::npos);
}

// Eight enrolments at once: each one's read, change and write keeps the others'.
TEST_F(AgentLanes, ConcurrentEnrolmentsAreAllKept) {
  // This run seeds the store before the threads start, so the eight enrolments compete only over
  // adding their own row.
  ASSERT_TRUE(world_.run("frobbits", {"agents"}).out.starts_with("agents:\n"));
  std::vector<std::thread> runs;
  for (int i = 0; i < 8; ++i)
    runs.emplace_back([this, i] { (void)world_.run("frobbits", {"agent-enrol", "n" + std::to_string(i)}); });
  // The store is read only after every run has ended.
  for (auto& t : runs) t.join();
  const std::string stored = agents();
  // The order in which the runs finish is not fixed, so each row is looked up on its own.
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(stored.find("\nn" + std::to_string(i) + "\tpre-frobbit\t"), std::string::npos) << i;
  // Six seeds and eight new agents make 14; a lost update would give fewer.
  EXPECT_NE(world_.run("frobbits", {"agents"}).out.find("\n  count: 14\n"), std::string::npos);
  EXPECT_LT(stored.find("\narbiter\t"), stored.find("\nn"));
}

}  // namespace
}  // namespace corvane::e2e
