// Repository memory candidates against the resolver and Veyrin stand-ins, in this process: the
// search and read vectors, the candidates, and the roads that give fewer or none.
#include <gtest/gtest.h>

#include <algorithm>

#include "call_log.hpp"
#include "corvane/core/digest.hpp"
#include "frobbits/memory/repository.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::memory::repositoryCandidates;

// The configuration lies two folders below the project, so the default repository ("../.." of
// the configuration's folder) is the project itself.
class RepositoryMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("proj/a/b/frobbit.config", "runtime=" + (world_.standins() / "resolver").string() +
                                                "\nauthority=" + (world_.standinWorld() / "programs.map").string() +
                                                "\nconsumer=corvane-agent\n");
    world_.mapProgram("veyrin", world_.standins() / "veyrin");
    world_.write("proj/src/Institution.hs", "module Institution where\n\n-- operational rules\nrun = 1\n");
    world_.write("proj/docs/notes.txt", "the institution\n");
    in_.emplace(world_, world_.root() / "proj/a/b");
  }
  std::vector<std::vector<std::string>> veyrinCalls() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : world_.callsOf("veyrin")) out.push_back(tabFields(c));
    return out;
  }
  static ring::MemoryQuery query(std::string objective, std::int64_t max) {
    return ring::MemoryQuery{std::move(objective), "", {}, {}, {}, {ring::SourceClass::SourceRepository}, max};
  }
  World world_;
  std::optional<InWorld> in_;
};

TEST_F(RepositoryMemory, SearchesEveryHintAndReadsUpToTheMaximum) {
  const auto found = repositoryCandidates(query("operational institution", 1));
  const auto calls = veyrinCalls();
  ASSERT_EQ(calls.size(), 5u);
  // Found in the working folder, the configuration gives paths relative to it.
  const std::string config = "../machine.wemble/veyrin.config";
  const std::string repo = "../..";
  const std::vector<std::vector<std::string>> searches = {
      {"--config", config, "--repo", repo, "grep-project", "operational", "machine.wembles"},
      {"--config", config, "--repo", repo, "grep-hs", "operational", "machine.wembles"},
      {"--config", config, "--repo", repo, "grep-project", "institution", "machine.wembles"},
      {"--config", config, "--repo", repo, "grep-hs", "institution", "machine.wembles"}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(calls[i], searches[i]) << i;
  EXPECT_EQ(calls[4], (std::vector<std::string>{"--config", config, "--repo", repo, "read-hs", "src/Institution.hs"}));
  EXPECT_EQ(world_.callsOf("resolver").size(), 1u);

  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].candidateRef.sourceKey, "src/Institution.hs:3");
  EXPECT_EQ(found[0].candidateRef.trust, ring::TrustClass::TrustLanded);
  EXPECT_EQ(found[0].candidateSummary, "Veyrin-governed repository excerpt for operational");
  EXPECT_EQ(found[0].candidateRelevanceHint, "operational");
  // Without the switch read-hs prints the bare file, so no numbered line: empty content, hash 0.
  EXPECT_EQ(found[0].candidateContent, "");
  EXPECT_EQ(found[0].candidateRef.contentHash, "0");
}

TEST_F(RepositoryMemory, ExcerptsOfNumberedReads) {
  world_.write("standin-world/veyrin/numbered-reads", "");
  const auto found = repositoryCandidates(query("operational institution", 5));
  // The search is case-sensitive: "institution" does not find "module Institution".
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].candidateContent, "1|module Institution where\n2|\n3|-- operational rules\n4|run = 1\n");
  EXPECT_EQ(found[1].candidateRef.sourceKey, "docs/notes.txt:1");
  EXPECT_EQ(found[1].candidateContent, "1|the institution\n");
  const auto calls = veyrinCalls();
  EXPECT_EQ(calls[calls.size() - 2].at(4), "read-hs");
  EXPECT_EQ(calls.back().at(4), "read-project");
}

TEST_F(RepositoryMemory, FailuresGiveFewerCandidates) {
  // A failing "grep-project" leaves the "grep-hs" hits of the same hint.
  world_.queueReply("veyrin/grep-project", "", 1, "down\n");
  auto found = repositoryCandidates(query("operational", 5));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].candidateRef.sourceKey, "src/Institution.hs:3");

  // A failing read gives the hit's own text.
  world_.queueReply("veyrin/read-hs", "", 1);
  found = repositoryCandidates(query("operational", 5));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].candidateContent, "-- operational rules");

  // A maximum of 0 still searches and reads nothing.
  const auto before = veyrinCalls().size();
  EXPECT_TRUE(repositoryCandidates(query("operational", 0)).empty());
  const auto calls = veyrinCalls();
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(calls.back().at(4), "grep-hs");
}

TEST_F(RepositoryMemory, AHitPathThatReadsAsAnOptionIsNotRead) {
  world_.write("proj/-x.hs", "operational\n");
  const auto found = repositoryCandidates(query("operational", 5));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].candidateRef.sourceKey, "-x.hs:1");
  EXPECT_EQ(found[0].candidateContent, "operational");
  for (const auto& call : veyrinCalls()) EXPECT_NE(call.back(), "-x.hs");
}

TEST_F(RepositoryMemory, NoConfigurationOrResolverRunsNothing) {
  in_.reset();
  in_.emplace(world_, world_.root());
  EXPECT_TRUE(repositoryCandidates(query("operational", 5)).empty());
  in_.reset();
  world_.write("proj/a/b/frobbit.config", "runtime=" + (world_.root() / "no-resolver").string() + "\n");
  in_.emplace(world_, world_.root() / "proj/a/b");
  EXPECT_TRUE(repositoryCandidates(query("operational", 5)).empty());
  EXPECT_TRUE(world_.callsOf("veyrin").empty());
}

TEST_F(RepositoryMemory, TheReadVerbFollowsTheExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"src\\Lib.hs", "read-hs"},        {"src/Lib.hs", "read-hs"},           {"Setup.lhs", "read-project"},
      {"package.yaml", "read-project"},  {"README", "read-project"},          {"src\\Lib.HS", "read-project"},
      {"dir.hs\\notes", "read-project"}, {"dir.hs/notes", "read-project"}};
  const std::string veyrin = (world_.standins() / "veyrin").string();
  for (const auto& [path, verb] : cases) {
    // Every one of these is missing: the content is the hit's text.
    const auto candidate = frobbits::memory::readHit(veyrin, "c", "../..", {path, 7, "text", "hint"});
    EXPECT_EQ(candidate.candidateContent, "text") << path;
    EXPECT_EQ(candidate.candidateRef.sourceKey, path + ":7");
    EXPECT_EQ(candidate.candidateRef.contentHash, corvane::contentDigest("text"));
    const auto call = veyrinCalls().back();
    EXPECT_EQ(call.at(4), verb) << path;
    EXPECT_EQ(call.at(5), logged(path));
  }
  // A failed run's text is its error output directly followed by its output.
  world_.write("eo.sh", "#!/bin/sh\nprintf e >&2; printf o; exit 1\n");
  fs::permissions(world_.root() / "eo.sh", fs::perms::owner_all);
  const auto eo = frobbits::memory::runVeyrinRead((world_.root() / "eo.sh").string(), "c", "r", {"x"});
  ASSERT_FALSE(eo.ok());
  EXPECT_EQ(eo.error(), "eo");
  EXPECT_FALSE(frobbits::memory::runVeyrinRead((world_.root() / "missing").string(), "c", "r", {}).ok());
}

}  // namespace
}  // namespace corvane::e2e
