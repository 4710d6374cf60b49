/*
 * Tests the decisions around landing a proposed change: which mode a setting text selects, where a
 * scratch copy of a source file may be found, what a command's output signals, and what kind of
 * proposal a reply holds. Most tests are tables of exact input and expected result. The scratch
 * lookup tests build a small repository on disk, because links and folders matter there. The last
 * group covers proposals that would hide compile errors, and build output that shows errors were
 * hidden.
 */
#include "frobbit/landing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "corvane/core/files.hpp"
#include "test_fixtures.hpp"

namespace frobbit {
namespace {

namespace fs = std::filesystem;
using corvane::textform::show;
using corvane::textform::showAt;

// Outer spaces are dropped and an inner space counts as a dash, so "diff apply" equals
// "diff-apply". Tabs are not trimmed, case matters and a doubled dash does not match. Any unknown
// text falls back to LandAuto, which is also why "AUTO" appears to work.
TEST(LandingMode, ParsesTheSettingTexts) {
  const struct {
    const char* text;
    LandingMode mode;
  } cases[] = {
      {"auto", LandingMode::LandAuto},
      {"", LandingMode::LandAuto},
      {"   ", LandingMode::LandAuto},
      {"AUTO", LandingMode::LandAuto},
      {"diff", LandingMode::LandDiffJson},
      {"diff-json", LandingMode::LandDiffJson},
      {" diff-json ", LandingMode::LandDiffJson},
      {"diff apply", LandingMode::LandDiffApply},
      {"  diff-apply", LandingMode::LandDiffApply},
      {"proposed", LandingMode::LandProposedFile},
      {"proposed-file", LandingMode::LandProposedFile},
      {"reconcile", LandingMode::LandProposedFile},
      {"Diff-Json", LandingMode::LandAuto},
      {"diff_json", LandingMode::LandAuto},
      {"diff--json", LandingMode::LandAuto},
      {"reconcile-file", LandingMode::LandAuto},
      {"-diff", LandingMode::LandAuto},
      {"diff\t", LandingMode::LandAuto},
      {"\tdiff", LandingMode::LandAuto},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLandingMode(c.text), c.mode) << '"' << c.text << '"';
}

// The diff modes are the two that take a diff. The automatic mode is not one of them, although it
// is the fallback for unknown settings.
TEST(LandingMode, DiffModesAndTextForm) {
  EXPECT_TRUE(isDiffMode(LandingMode::LandDiffJson));
  EXPECT_TRUE(isDiffMode(LandingMode::LandDiffApply));
  EXPECT_FALSE(isDiffMode(LandingMode::LandProposedFile));
  EXPECT_FALSE(isDiffMode(LandingMode::LandAuto));
  EXPECT_EQ(show(LandingMode::LandProposedFile), "LandProposedFile");
}

// The path is worked out from the text alone, without looking at the disk. Single dots and doubled
// slashes go, but ".." stays, since dropping "src/.." would be wrong if src were a link. An
// absolute source under the root first loses the root, so the scratch folder is not bypassed. An
// empty source gives the scratch folder itself.
TEST(ScratchPath, JoinsAndNormalisesLexically) {
  const struct {
    const char* root;
    const char* source;
    const char* path;
  } cases[] = {
      {"/w/proj", "src/A.hs", "/w/proj/.frobbit-scratch/src/A.hs"},
      {"/w/proj/", "src/A.hs", "/w/proj/.frobbit-scratch/src/A.hs"},
      {"/w/proj", "src//./A.hs", "/w/proj/.frobbit-scratch/src/A.hs"},
      {"", "src/A.hs", ".frobbit-scratch/src/A.hs"},
      {"/w/proj", "", "/w/proj/.frobbit-scratch"},
      {"/w/./proj", "./A.hs", "/w/proj/.frobbit-scratch/A.hs"},
      {"/w/proj", "src/../A.hs", "/w/proj/.frobbit-scratch/src/../A.hs"},
      // The compiler named the failing file by its absolute path under the repository.
      {"/w/proj", "/w/proj/src/A.hs", "/w/proj/.frobbit-scratch/src/A.hs"},
      {"/w/proj/", "/w/proj//src/./A.hs", "/w/proj/.frobbit-scratch/src/A.hs"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proposedScratchPath(c.root, c.source), c.path) << c.root << " + " << c.source;
}

// A fresh folder base_ for each test, with the repository in base_/proj. Whatever a test plants
// elsewhere under base_ is outside the repository yet still removed afterwards.
class ScratchLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary file only lends its unique name; the test folder is that name with ".d" added.
    auto dir = corvane::files::TempFile::create({}, "landing-test");
    ASSERT_TRUE(dir.ok());
    base_ = dir->path().string() + ".d";
    repo_ = base_ + "/proj";
    fs::create_directories(repo_ + "/src");
  }
  // Links are removed as links, without following them, so cleaning up does not depend on where a
  // test points them.
  void TearDown() override { fs::remove_all(base_); }
  // Makes the parent folders first, as opening the stream would not. The lookup tests depend on
  // the path, not on this content.
  void plant(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "module A where\n";
  }
  // Kept without a trailing slash, so that expected paths can be built by plain joining.
  std::string base_, repo_;
};

TEST_F(ScratchLookup, FindsOnlyARegularFileAtExactlyThatPath) {
  EXPECT_EQ(findProposedScratch(repo_, "src/A.hs"), std::nullopt);
  // Near misses: the same name in another case, and a longer extension. Neither may stand in for
  // src/A.hs.
  plant(repo_ + "/.frobbit-scratch/src/a.hs");
  plant(repo_ + "/.frobbit-scratch/src/A.hsc");
  EXPECT_EQ(findProposedScratch(repo_, "src/A.hs"), std::nullopt);
  plant(repo_ + "/.frobbit-scratch/src/A.hs");
  EXPECT_EQ(findProposedScratch(repo_, "src/A.hs"), repo_ + "/.frobbit-scratch/src/A.hs");
  // The returned path is the normalised one, not the spelling that was asked for.
  EXPECT_EQ(findProposedScratch(repo_, "src//./A.hs"), repo_ + "/.frobbit-scratch/src/A.hs");
  // A folder with the right name is not a scratch file.
  fs::create_directories(repo_ + "/.frobbit-scratch/src/Dir.hs");
  EXPECT_EQ(findProposedScratch(repo_, "src/Dir.hs"), std::nullopt);
  // An empty source leads to the scratch folder itself, which exists by now but is no regular
  // file.
  EXPECT_EQ(findProposedScratch(repo_, ""), std::nullopt);
}

TEST_F(ScratchLookup, AnAbsoluteSourceIsNeverItsOwnScratchFile) {
  plant(repo_ + "/src/A.hs");  // the failing source itself
  // Joining an absolute path with the file system library's slash operator drops everything before
  // it. A plain join would thus find the failing source and offer it as its own replacement.
  EXPECT_EQ(findProposedScratch(repo_, repo_ + "/src/A.hs"), std::nullopt);
  plant(repo_ + "/.frobbit-scratch/src/A.hs");
  // With the root taken off, the absolute spelling finds the same scratch file as "src/A.hs" does.
  EXPECT_EQ(findProposedScratch(repo_, repo_ + "/src/A.hs"), repo_ + "/.frobbit-scratch/src/A.hs");
  // An absolute path outside the repository has no scratch file, even where a file exists.
  plant(base_ + "/elsewhere/A.hs");
  EXPECT_EQ(findProposedScratch(repo_, base_ + "/elsewhere/A.hs"), std::nullopt);
}

TEST_F(ScratchLookup, APathThatClimbsOutOfTheScratchFolderIsNotFound) {
  plant(base_ + "/outside/A.hs");
  // Two steps up from the scratch folder is base_, so this path reaches a file that does exist. It
  // is refused for where it lies.
  EXPECT_EQ(findProposedScratch(repo_, "../../outside/A.hs"), std::nullopt);
  plant(repo_ + "/src/B.hs");
  // One step up is still inside the repository, but that is not enough: the file has to lie inside
  // the scratch folder.
  EXPECT_EQ(findProposedScratch(repo_, "../src/B.hs"), std::nullopt);
  // Climbing back down inside the folder is fine.
  plant(repo_ + "/.frobbit-scratch/C.hs");
  // The src folder has to exist, because the file system walks through it before it goes back up.
  // The result keeps the "..", as the joined path does.
  fs::create_directories(repo_ + "/.frobbit-scratch/src");
  EXPECT_EQ(findProposedScratch(repo_, "src/../C.hs"), repo_ + "/.frobbit-scratch/src/../C.hs");
}

// Both checks look for fixed phrases anywhere in the output, with exact case and spacing. "ok" may
// run on into "okay", but "submit:ok" without the space does not match.
TEST(LandingMarkers, LandOkAndDrift) {
  const struct {
    const char* output;
    bool landOk;
    bool drift;
  } cases[] = {
      {"hs-json-diff-submit: ok\n", true, false},
      {"note hs-reconcile-submit: ok and more", true, false},
      {"assist-submit: ok", true, false},
      {"hs-json-diff-apply: okay", true, false},
      {"HS-JSON-DIFF-SUBMIT: OK", false, false},
      {"hs-json-diff-submit:ok", false, false},
      {"build halted: installer blocked by policy", false, true},
      {"codebase-safety: drift", false, true},
      {"fingerprint changed", false, true},
      {"Fingerprint changed", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLandOk(c.output), c.landOk) << c.output;
    EXPECT_EQ(isDriftSignal(c.output), c.drift) << c.output;
  }
}

// Two proposals are equal when both the kind and the held text agree, so kinds without text differ
// by kind alone. The text form follows Haskell: quotes and newlines are escaped, and parentheses
// appear at precedence 11.
TEST(ProposalKind, EqualityAndTextForm) {
  EXPECT_EQ(ProposalKind{ProposalFullFile{"a"}}, ProposalKind{ProposalFullFile{"a"}});
  EXPECT_NE(ProposalKind{ProposalFullFile{"a"}}, ProposalKind{ProposalFullFile{"b"}});
  EXPECT_NE(ProposalKind{ProposalJsonDiff{}}, ProposalKind{ProposalAmbiguous{}});
  EXPECT_EQ(show(ProposalKind{ProposalNeedsContext{}}), "ProposalNeedsContext");
  EXPECT_EQ(show(ProposalKind{ProposalFullFile{"x \"y\"\n"}}), "ProposalFullFile \"x \\\"y\\\"\\n\"");
  EXPECT_EQ(showAt(11, ProposalKind{ProposalFullFile{""}}), "(ProposalFullFile \"\")");
}

// The held text is compared exactly. For an "hs" fence it starts with the newline after the
// opening fence and ends at the next backtick, so the quotes around `div` cut it off at "x = a ".
// Words before the fence keep the whole reply as the text.
ProposalKind fullFile(std::string text) { return ProposalFullFile{std::move(text)}; }

// The order of the rules decides the result. Restricted imports or exports come first and beat
// even a landable diff, as the row that appends "module Main (main) where" shows. Next comes the
// format tag together with a quoted action key, and last the question whether the reply reads as a
// module.
TEST(ClassifyProposal, RuleByRule) {
  // A reply that can land as a diff: a known format tag, the action PATCH in capitals and a diff
  // key. The rows below change one of these at a time; without the diff key, for instance, the
  // result is ambiguous.
  const std::string tagged = R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"PATCH","summary":"s","diff":"d"})";
  // In a diff, added and unchanged lines count towards restricted imports, but removed ones do
  // not: taking out "import M (x)" is no restriction. One plus sign is taken off, then white space
  // including the no-break space, so "+ import" counts and "++import" does not. Inside a JSON
  // string the line breaks are escaped, so the added import in the last long row starts no line of
  // its own and the diff stays landable.
  const struct {
    std::string reply;
    ProposalKind kind;
  } cases[] = {
      {"module Main where\nmain = pure ()\n", fullFile("module Main where\nmain = pure ()\n")},
      {"  module Main where\n", fullFile("  module Main where\n")},
      {"\tmodule Main where\n", ProposalAmbiguous{}},
      {"\nmodule Main where\n", ProposalAmbiguous{}},
      {"import Data.Char", ProposalAmbiguous{}},
      {"import Data.Char\nmain = pure ()\n", fullFile("import Data.Char\nmain = pure ()\n")},
      {"```hs\nmodule Main where\nmain = pure ()\n```\n", fullFile("\nmodule Main where\nmain = pure ()\n")},
      {"```haskell\nmodule Main where\n```\n", ProposalAmbiguous{}},
      {"Fix `greet`:\n```hs\nmodule M where\n```\n", fullFile("Fix `greet`:\n```hs\nmodule M where\n```\n")},
      {"```hs\nmodule M where\nx = a `div` b\n```\n", fullFile("\nmodule M where\nx = a ")},
      {"```hs module M where", fullFile("")},
      {tagged, ProposalJsonDiff{}},
      {R"({"format":"QX_HASKELL_PROJECT_UNIFIED_DIFF_V1","action":"PATCH","diff":"d"})", ProposalJsonDiff{}},
      {R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"NEEDS-CONTEXT","diff":""})", ProposalNeedsContext{}},
      {R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"patch","diff":"d"})", ProposalAmbiguous{}},
      {R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"PATCH","path":"A.hs"})", ProposalAmbiguous{}},
      {R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"PATCH","summary":"CANNOT-FIX","diff":"d"})",
       ProposalNeedsContext{}},
      // Without the quoted action key the tag does not decide; rule 3 does.
      {"module M where\n-- QX_HS_UNIFIED_DIFF_V1 action: \"PATCH\" \"diff\"\n",
       fullFile("module M where\n-- QX_HS_UNIFIED_DIFF_V1 action: \"PATCH\" \"diff\"\n")},
      // With it, an unlandable tagged reply is ambiguous even when it reads as a module.
      {"module M where\n-- QX_HS_UNIFIED_DIFF_V1 \"action\"\n", ProposalAmbiguous{}},
      {"--- a/A.hs\n+++ b/A.hs\n@@ -1,1 +1,1 @@\n+import M (x)\n", ProposalNeedsContext{}},
      {"--- a/A.hs\n+++ b/A.hs\n@@ -1,1 +1,1 @@\n-import M (x)\n+import M\n", ProposalAmbiguous{}},
      {"--- a/A.hs\n+++ b/A.hs\n@@ -1,2 +1,3 @@\n import M (x)\n+y = 1\n", ProposalNeedsContext{}},
      {"--- a/A.hs\n+++ b/A.hs\n@@ -1,1 +1,1 @@\n+ import M (x)\n", ProposalNeedsContext{}},
      {"--- a/A.hs\n+++ b/A.hs\n@@ -1,1 +1,1 @@\n++import M (x)\n", ProposalAmbiguous{}},
      {"+\u00a0import M (x)\n", ProposalNeedsContext{}},
      {"import Prelude hiding (lookup)\nmain = pure ()\n", ProposalNeedsContext{}},
      {"module Main (main) where\n", ProposalNeedsContext{}},
      {"module Main where -- exports (all)\n", ProposalNeedsContext{}},
      {tagged + "\nmodule Main (main) where", ProposalNeedsContext{}},
      {"Use import hiding here.", ProposalNeedsContext{}},
      {"Use Import Hiding here.", ProposalAmbiguous{}},
      {"no export shielding please", ProposalNeedsContext{}},
      {R"({"format":"QX_HS_UNIFIED_DIFF_V1","action":"PATCH","path":"A.hs","diff":"--- a/A.hs\n+++ b/A.hs\n@@ -1,1 +1,2 @@\n module A where\n+import M (x)\n"})",
       ProposalJsonDiff{}},
      {"", ProposalAmbiguous{}},
  };
  // The reply is printed on failure, as the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(classifyProposal(c.reply), c.kind) << c.reply;
}

TEST(ClassifyProposal, ShieldingPassesOpenImports) {
  // Qualified and renamed imports still bring in the whole module, so they pass.
  EXPECT_FALSE(proposalContainsShielding("import qualified Data.Map as Map\nimport Data.Char\n"));
  // An empty list restricts the import as much as a filled one.
  EXPECT_TRUE(proposalContainsShielding("import Data.Char ()\n"));
  EXPECT_FALSE(proposalContainsShielding(""));
}

TEST(ClassifyProposal, TheProposalFormatFixtures) {
  const std::string patch = corvane::testing::readFixture("proposals/hs-unified-diff-patch.json");
  // Stops here if the fixture reads as empty, since an empty reply is ambiguous and the next
  // checks would fail for a misleading reason.
  ASSERT_FALSE(patch.empty());
  EXPECT_EQ(classifyProposal(patch), ProposalKind{ProposalJsonDiff{}});
  // A fence around the JSON changes nothing, because the tag and keys are looked for within the
  // text.
  EXPECT_EQ(classifyProposal("```json\n" + patch + "```\n"), ProposalKind{ProposalJsonDiff{}});
  EXPECT_EQ(classifyProposal(corvane::testing::readFixture("proposals/hs-unified-diff-needs-context.json")),
            ProposalKind{ProposalNeedsContext{}});
  EXPECT_EQ(classifyProposal(corvane::testing::readFixture("proposals/haskell-project-unified-diff.json")),
            ProposalKind{ProposalJsonDiff{}});
  // The fork patch has a format of its own, which this classification does not count as a landable
  // diff.
  EXPECT_EQ(classifyProposal(corvane::testing::readFixture("proposals/fork-json-patch.json")),
            ProposalKind{ProposalAmbiguous{}});
}

}  // namespace
}  // namespace frobbit

namespace frobbit {
namespace {

// Links are resolved: a scratch entry (or the scratch folder itself) that leads out of the
// repository is no scratch file, however inside its lexical path looks.
TEST_F(ScratchLookup, ALinkThatLeadsOutOfTheScratchFolderIsNotFound) {
  // The link targets exist and are regular files, so the lookup can only refuse them for where
  // they lead.
  plant(base_ + "/outside/A.hs");
  fs::create_directories(repo_ + "/.frobbit-scratch/src");
  fs::create_symlink(base_ + "/outside/A.hs", repo_ + "/.frobbit-scratch/src/A.hs");
  EXPECT_EQ(findProposedScratch(repo_, "src/A.hs"), std::nullopt);
  // Here the file is ordinary and a folder on the way to it is the link, so looking at the last
  // part of the path alone would miss it.
  fs::create_directory_symlink(base_ + "/outside", repo_ + "/.frobbit-scratch/lib");
  EXPECT_EQ(findProposedScratch(repo_, "lib/A.hs"), std::nullopt);
  // A link that stays inside the folder is still followed.
  plant(repo_ + "/.frobbit-scratch/real/B.hs");
  // The result is the path of the link, not of the file it points to.
  fs::create_symlink(repo_ + "/.frobbit-scratch/real/B.hs", repo_ + "/.frobbit-scratch/src/B.hs");
  EXPECT_EQ(findProposedScratch(repo_, "src/B.hs"), repo_ + "/.frobbit-scratch/src/B.hs");
  // The whole folder as a link to elsewhere.
  fs::remove_all(repo_ + "/.frobbit-scratch");
  plant(base_ + "/outside/src/C.hs");
  // Compared with the resolved scratch folder, the file would now seem to be inside it. The folder
  // itself therefore has to be checked against the repository as well.
  fs::create_directory_symlink(base_ + "/outside", repo_ + "/.frobbit-scratch");
  EXPECT_EQ(findProposedScratch(repo_, "src/C.hs"), std::nullopt);
}

// Puts the texts into the JSON as they are, without escaping. Line breaks in the diff have to
// arrive as a backslash and an n, or the result is not valid JSON.
std::string jsonDiff(const std::string& path, const std::string& diff) {
  return "{\"format\": \"QX_HS_UNIFIED_DIFF_V1\", \"action\": \"PATCH\", \"path\": \"" + path + "\", \"diff\": \"" + diff +
         "\"}";
}

TEST(CompilerSilencing, EveryProposalFormatGoesThroughTheOneCheck) {
  // The doubled backslashes leave a backslash and an n in the text, which become line breaks once
  // the JSON string is decoded.
  const std::string greeting = "--- a/src/Greeting.hs\\n+++ b/src/Greeting.hs\\n@@ -1,1 +1,2 @@\\n";
  const struct {
    std::string proposal;
    bool silences;
  } cases[] = {
      // JSON diffs, the added line escaped inside the string.
      {jsonDiff("src/Greeting.hs", greeting + "+{-# OPTIONS_GHC -fdefer-type-errors #-}\\n module Greeting where\\n"), true},
      {jsonDiff("src/Greeting.hs", greeting + "+{-# options_ghc -Wall -fdefer-out-of-scope-variables #-}\\n"), true},
      {jsonDiff("src/Greeting.hs", greeting + "+{-#OPTIONS -fdefer-typed-holes#-}\\n"), true},
      {jsonDiff("src/Greeting.hs", greeting + "+{-# OPTIONS_GHC\\n+    -fno-code #-}\\n"), true},
      // The pragma taken out is the fix, not the fault.
      {jsonDiff("src/Greeting.hs", greeting + "-{-# OPTIONS_GHC -fdefer-type-errors #-}\\n module Greeting where\\n"), false},
      // Other pragmas and other flags are fine.
      {jsonDiff("src/Greeting.hs", greeting + "+{-# LANGUAGE OverloadedStrings #-}\\n"), false},
      {jsonDiff("src/Greeting.hs", greeting + "+{-# OPTIONS_GHC -Wall -fno-code-coverage #-}\\n"), false},
      {jsonDiff("src/Greeting.hs", greeting + "+-- -fdefer-type-errors is not the fix\\n"), false},
      // A package description's ghc-options, on its line or continued below it.
      {jsonDiff("greeting.cabal", "@@ -9,1 +9,2 @@\\n   build-depends: base\\n+  ghc-options: -Wall -fdefer-type-errors\\n"), true},
      {jsonDiff("greeting.cabal", "@@ -9,1 +9,3 @@\\n+  GHC-Options: -Wall\\n+               -fno-code\\n"), true},
      {jsonDiff("package.yaml", "@@ -1,1 +1,3 @@\\n+ghc-options:\\n+- -Wall\\n+- -fdefer-typed-holes\\n"), true},
      {jsonDiff("greeting.cabal", "@@ -9,1 +9,2 @@\\n+  ghc-options: -Wall\\n+  build-depends: base, -fno-code\\n"), false},
      // A raw unified diff.
      {"--- a/src/Greeting.hs\n+++ b/src/Greeting.hs\n@@ -1 +1,2 @@\n+{-# OPTIONS_GHC -fdefer-type-errors #-}\n", true},
      // A full file.
      {"```hs\n{-# OPTIONS_GHC -fdefer-type-errors #-}\nmodule Greeting where\n```", true},
      {"```hs\nmodule Greeting where\n\nsalutation = \"Hello\"\n```", false},
      // A fork patch's file content.
      {"{\"format\": \"QX_FORK_JSON_PATCH_V1\", \"files\": [{\"op\": \"upsert\", \"path\": \"src/F.hs\", \"content\": "
       "\"{-# OPTIONS_GHC -fdefer-type-errors #-}\\nmodule F where\\n\"}]}",
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(proposalSilencesCompiler(c.proposal), c.silences) << c.proposal;
  // Ordinary proposals in three formats, to show that the check does not turn down a plain change.
  for (const char* fixture : {"proposals/hs-unified-diff-patch.json", "proposals/haskell-project-unified-diff.json",
                              "proposals/fork-json-patch.json"})
    EXPECT_FALSE(proposalSilencesCompiler(corvane::testing::readFixture(fixture))) << fixture;
}

// With errors deferred, GHC reports them as warnings and the build can still succeed, so the exit
// status does not tell. The warning's flag in brackets does: deferred type errors, deferred scope
// errors and typed holes count, while a common warning such as an unused binding does not.
TEST(CompilerSilencing, ADeferredErrorWarningMakesABuildUnclean) {
  const struct {
    const char* output;
    bool deferred;
  } cases[] = {
      {"src/Greeting.hs:8:14: warning: [GHC-88464] [-Wdeferred-out-of-scope-variables]\n"
       "    Variable not in scope: salutaton :: [Char]\n",
       true},
      {"src/A.hs:3:7: warning: [GHC-83865] [-Wdeferred-type-errors]\n    Couldn't match type\n", true},
      {"src/A.hs:3:7: warning: [GHC-88464] [-Wtyped-holes]\n    Found hole: _ :: Int\n", true},
      {"src/A.hs:3:1: warning: [GHC-40910] [-Wunused-top-binds]\n    Defined but not used\n", false},
      {"Linking main ...\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(buildShowsDeferredErrors(c.output), c.deferred) << c.output;
}

}  // namespace
}  // namespace frobbit
