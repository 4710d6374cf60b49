// Agent deletion end to end: the profile store, then the lane through the workspace runtime
// stand-in found in the world's workspace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "corvane/core/files.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

const std::string kUsage =
    "agent-delete <name>\n"
    "Removes enrolled profile (if any) and deletes brannock lane quessel-agents/sbx/core/<name>.\n"
    "Catalog seed agents are code-defined; rename seeds separately if a name must leave the roster.\n\n";
const std::string kHeader = "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n";

class AgentDelete : public ::testing::Test {
 protected:
  void SetUp() override { world_.writeConfig({{"runtime", "resolver"}}); }
  // The workspace above the world: machine.wemble with its veyrin.config and the runtime.
  void workspace() const {
    world_.installWorkspaceRuntime();
    std::ofstream(world_.machineDirectory() / "veyrin.config") << "veyrin\n";
  }
  std::vector<std::string> laneCalls() const {
    std::vector<std::string> lanes;
    for (const auto& call : world_.calls())
      if (call.starts_with("wemble-runtime\t")) lanes.push_back(call);
    return lanes;
  }
  std::string agents() const { return world_.read(".frobbits-evaluation/agents.tsv"); }
  World world_;
};

TEST_F(AgentDelete, ArgumentErrorsGiveTheUsageAndTouchNothing) {
  workspace();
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

TEST_F(AgentDelete, ASeedAgentLeavesTheStoreAndItsLane) {
  workspace();
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "wrench"}).out,
            "agent-delete: ok\nagent: wrench\nprofile: removed\nlane: deleted\nbranch: quessel-agents/sbx/core/wrench\n"
            "done\n\n\n");
  const std::string stored = agents();
  EXPECT_EQ(stored.find("\nwrench\t"), std::string::npos);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1 + 5 + 1) << stored;
  const fs::path machine = world_.machineDirectory();
  EXPECT_EQ(laneCalls(), std::vector<std::string>{
                             "wemble-runtime\trun-program-in\t" + (machine / "machine.quessels").string() +
                             "\tveyrin\torvish-hs\t" + machine.parent_path().string() +
                             "\tbrannock\tdelete-agent-lane\tsbx\tcore\twrench"});
  // agent-destroy is the same service.
  world_.queueReply("wemble-runtime", "", 3);
  EXPECT_EQ(world_.run("frobbits", {"agent-destroy", "ledger"}).out,
            "agent-delete: ok\nagent: ledger\nprofile: removed\nlane: delete failed exit=3\n\n\n\n\n");
}

TEST_F(AgentDelete, NamesAreExactAndUnenrolledNamesStillLoseTheirLane) {
  workspace();
  world_.write(".frobbits-evaluation/agents.tsv", kHeader + "bob\tfrobbit\t1\t\t\t50\t0\t0\t\n" +
                                                      "Bob\tfrobbit\t1\t\t\t50\t0\t0\t\n" +
                                                      "bob\tvadire\t2\t\t\t50\t0\t0\t\n");
  const std::string before = agents();
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "carol"}).out,
            "agent-delete: ok\nagent: carol\nprofile: not enrolled (catalog-only or absent)\nlane: deleted\n"
            "branch: quessel-agents/sbx/core/carol\ndone\n\n\n");
  EXPECT_EQ(agents(), before);
  EXPECT_TRUE(world_.run("frobbits", {"agent-delete", "bob"}).out.starts_with("agent-delete: ok\nagent: bob\nprofile: removed\n"));
  EXPECT_EQ(agents(), kHeader + "Bob\tfrobbit\t1\t\t\t50\t0\t0\t\n\n");
  EXPECT_EQ(laneCalls().size(), 2u);
  // The last profile gone, the header stays; the next read seeds the catalogue agents again.
  EXPECT_TRUE(world_.run("frobbits", {"agent-delete", "Bob"}).out.starts_with("agent-delete: ok\nagent: Bob\nprofile: removed\n"));
  EXPECT_EQ(agents(), kHeader + "\n");
}

TEST_F(AgentDelete, WithoutAWorkspaceOrAConfiguration) {
  EXPECT_EQ(world_.run("frobbits", {"agent-delete", "wrench"}).out,
            "agent-delete: ok\nagent: wrench\nprofile: removed\nlane: skipped\n"
            "error: machine.wemble not found from cwd or executable\n\n");
  World bare;
  bare.installWorkspaceRuntime();
  std::ofstream(bare.machineDirectory() / "veyrin.config") << "veyrin\n";
  const auto r = bare.run("frobbits", {"agent-delete", "wrench"});
  EXPECT_EQ(r.out, "agent-delete: unavailable\nerror: frobbit.config not found near executable or working directory\n");
  EXPECT_TRUE(bare.calls().empty());
}

// A runtime that is there but cannot be started is a failed lane deletion, not a missing outcome.
TEST_F(AgentDelete, ARuntimeThatCannotStart) {
  workspace();
  const fs::path runtime = world_.machineDirectory() / "wembles-and-quessels.skein" / "bin" / "wemble-runtime";
  ASSERT_EQ(::chmod(runtime.c_str(), 0644), 0);
  const std::string out = world_.run("frobbits", {"agent-delete", "wrench"}).out;
  EXPECT_TRUE(out.starts_with("agent-delete: ok\nagent: wrench\nprofile: removed\nlane: delete failed exit=-1\n\ncannot start "))
      << out;
}

}  // namespace
}  // namespace corvane::e2e
