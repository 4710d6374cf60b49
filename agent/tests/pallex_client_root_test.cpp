/*
 * Covers the evaluation directory that lives beside frobbit.config: where its files are, how it is
 * set up, and how set-up fails. Path operations only compute names, while the ensure operations
 * create directories and, for the full environment, a default manifest. A missing configuration
 * comes back as a failed result, whereas a refusal by the file system is thrown. The last test
 * pins small text helpers that do not touch the disk.
 */
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "scratch_world.hpp"

namespace frobbit {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// An unreadable file becomes a marker text, so a missing manifest shows up as a plain mismatch and
// cannot be confused with an empty one.
std::string readAll(const fs::path& p) { return corvane::files::readFile(p).valueOr("<unreadable>"); }

TEST(EvaluationRoot, DefaultManifestHasItsTwentySixLines) {
  const auto lines = corvane::lineFeedLines(frobbitsManifestText);
  // Fatal on purpose, because the checks below index into the list. The text's closing line feed
  // adds no twenty-seventh, empty line.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines.front(), "FROBBITS_EVAL_ENV_V1");
  // Index 18 is the nineteenth line, one of the keys that later commands read.
  EXPECT_EQ(lines[18], "compile-veyrin-config: ../../machine.wemble/veyrin.config");
  EXPECT_EQ(lines.back(), "implementation-iteration-max: 2");
  EXPECT_EQ(frobbitsManifestText.back(), '\n');
  EXPECT_EQ(frobbitsManifestText.find('\r'), std::string_view::npos);
  // The file people read and edit, and the compile keys of later commands: pinned line by line.
  EXPECT_EQ(frobbitsManifestText,
            corvane::joinLines({"FROBBITS_EVAL_ENV_V1",
                                "role: asynchronous work environment for bounded frobbit tasks",
                                "pallex-role: synchronous intensive intelligence orchestrator (not duplicated here)",
                                "workboard: workboard.tsv",
                                "leaderboard: leaderboard-seed-level-2-soft.log",
                                "evaluations: evaluations.log",
                                "returns: returns/",
                                "evidence: evidence/",
                                "agents: agents.tsv",
                                "operator-assessments: operator-assessments.log",
                                "academy: academy-attempts.tsv",
                                "closed-loop-academy: academy-closed-loop-attempts.tsv",
                                "progression: progression-attempts.tsv",
                                "ring-studies: ring-studies.tsv",
                                "ring-reports: reports/",
                                "museum: museum-exhibits.tsv",
                                "scrapheap: scrapheap-activities.tsv",
                                "online-evidence: required for academy and scrapheap awards; offline is false",
                                "compile-veyrin-config: ../../machine.wemble/veyrin.config",
                                "compile-repo: ../..",
                                "compile-attempts: 3",
                                "compile-mode: closed-loop",
                                "compile-qualification-gate: required",
                                "compile-landing: auto",
                                "implementation-ring-depth: 1",
                                "implementation-iteration-max: 2"}));
}

TEST(EvaluationRoot, FirstSetUpCreatesRootEvidenceAndManifestOnce) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // The path operations create nothing.
  EXPECT_EQ(frobbitsEvaluationRootPath().value(), "./.frobbits-evaluation");
  // The configuration lies in the working directory, whose relative name is ".", hence the "./" in
  // front of each path.
  EXPECT_EQ(frobbitsManifestPath().value(), "./.frobbits-evaluation/manifest.txt");
  EXPECT_EQ(frobbitsWorkboardPath().value(), "./.frobbits-evaluation/workboard.tsv");
  EXPECT_EQ(frobbitsEvaluationsLogPath().value(), "./.frobbits-evaluation/evaluations.log");
  EXPECT_EQ(frobbitsEvidenceDirPath().value(), "./.frobbits-evaluation/evidence");
  EXPECT_EQ(frobbitsEvaluationLedgerPath().value(), "./.frobbits-evaluation/leaderboard-seed-level-2-soft.log");
  EXPECT_FALSE(fs::exists(world.root() / ".frobbits-evaluation"));

  EXPECT_EQ(ensureFrobbitsEnvironmentDirs().value(), "./.frobbits-evaluation");
  const auto root = world.root() / ".frobbits-evaluation";
  EXPECT_TRUE(fs::is_directory(root / "evidence"));
  EXPECT_EQ(readAll(root / "manifest.txt"), frobbitsManifestText);
  // Comparing bytes alone would miss a manifest rewritten with the same text; the time stamp
  // catches that.
  const auto stamp = fs::last_write_time(root / "manifest.txt");

  // A second set-up changes no byte; the ledger preparation creates no ledger.
  EXPECT_EQ(ensureFrobbitsEvaluationLedger().value(), "./.frobbits-evaluation/leaderboard-seed-level-2-soft.log");
  EXPECT_EQ(readAll(root / "manifest.txt"), frobbitsManifestText);
  EXPECT_EQ(fs::last_write_time(root / "manifest.txt"), stamp);
  // Preparing the ledger makes its surroundings and returns its path, but the file itself is left
  // for whoever first writes to it.
  EXPECT_FALSE(fs::exists(root / "leaderboard-seed-level-2-soft.log"));
}

TEST(EvaluationRoot, ExistingManifestIsTheUsersAndADeletedOneComesBack) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  // Existence decides, not content: even an empty manifest is kept and not filled with the default
  // text.
  world.write(".frobbits-evaluation/manifest.txt", "");
  ASSERT_TRUE(ensureFrobbitsEnvironmentDirs().ok());
  EXPECT_EQ(readAll(world.root() / ".frobbits-evaluation/manifest.txt"), "");
  world.write(".frobbits-evaluation/manifest.txt", "compile-attempts: 9\n");
  ASSERT_TRUE(ensureFrobbitsEnvironmentDirs().ok());
  EXPECT_EQ(readAll(world.root() / ".frobbits-evaluation/manifest.txt"), "compile-attempts: 9\n");
  // Only a manifest that is gone is written anew, and then with the default text, not with the
  // user's lost edits.
  fs::remove(world.root() / ".frobbits-evaluation/manifest.txt");
  ASSERT_TRUE(ensureFrobbitsEnvironmentDirs().ok());
  EXPECT_EQ(readAll(world.root() / ".frobbits-evaluation/manifest.txt"), frobbitsManifestText);
}

TEST(EvaluationRoot, WithoutConfigurationNothingIsCreated) {
  ScratchWorld world;
  using Op = corvane::Result<std::string> (*)();
  // The operations share one signature, so the path lookups and the creating ones can run through
  // the same checks.
  for (Op op : {frobbitsEvaluationRootPath, frobbitsManifestPath, frobbitsWorkboardPath, frobbitsEvaluationsLogPath,
                frobbitsEvidenceDirPath, frobbitsEvaluationLedgerPath, ensureFrobbitsEvaluationRoot,
                ensureFrobbitsEnvironmentDirs, ensureFrobbitsEvaluationLedger}) {
    const auto r = op();
    // Must be fatal, since the next line asks for an error that a successful result would not
    // have.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kConfigNotFound);
  }
  // Checked after the whole loop: not one of the operations may have left a directory behind.
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST(EvaluationRoot, FileSystemRefusalsEndTheCommandAsFailures) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  // A directory occupies the manifest's name, so writing the manifest cannot succeed. Evidence is
  // created before that step and therefore exists afterwards; nothing is rolled back.
  world.mkdir(".frobbits-evaluation/manifest.txt");
  EXPECT_THROW((void)ensureFrobbitsEnvironmentDirs(), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(world.root() / ".frobbits-evaluation/evidence"));  // earlier steps stay
  // The whole tree has to go before a plain file can take the root's name, which then makes
  // creating the root directory itself fail.
  fs::remove_all(world.root() / ".frobbits-evaluation");
  world.write(".frobbits-evaluation", "a file where the root should be");
  EXPECT_THROW((void)ensureFrobbitsEvaluationRoot(), std::runtime_error);
}

TEST(EvaluationRoot, RootFollowsTheConfigurationUpwards) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.enter("a/b");
  EXPECT_EQ(ensureFrobbitsEnvironmentDirs().value(), "../../.frobbits-evaluation");
  // The files land beside the configuration at the top of the world, not in a/b where the command
  // runs.
  EXPECT_TRUE(fs::exists(world.root() / ".frobbits-evaluation/manifest.txt"));
}

TEST(TextRules, TrimPrefixAndChargeSlot) {
  using corvane::utf8::encode;
  // No-break space (U+00A0) and ideographic space (U+3000) are trimmed, so the rule goes beyond
  // ASCII. It is not the Unicode White_Space set either: U+0085 belongs to that set and stays, as
  // does the zero-width U+200B.
  EXPECT_EQ(trim(encode(0xA0) + "x" + encode(0x3000)), "x");
  EXPECT_EQ(trim(encode(0x85) + "x" + encode(0x200B)), encode(0x85) + "x" + encode(0x200B));
  EXPECT_TRUE(pallexIsPrefixOf("", ""));
  // The prefix is the first argument; swapped, this call would be true.
  EXPECT_FALSE(pallexIsPrefixOf("abc", "ab"));
  // A blank charge becomes "-" so that its slot is never empty. Other charges pass through
  // untouched, outer spaces and line feeds included. A charge that is itself "-" gives the same
  // slot as a blank one.
  const struct {
    std::string charge, slot;
  } cases[] = {{"", "-"}, {" \t ", "-"}, {" x ", " x "}, {"fix it\n", "fix it\n"}, {"-", "-"}};
  for (const auto& c : cases) EXPECT_EQ(chargeSlot(c.charge), c.slot) << c.charge;
}

}  // namespace
}  // namespace frobbit
