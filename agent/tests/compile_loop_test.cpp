/*
 * Checks the compile-and-repair loop from the outside in pieces: how attempts are formatted, cut
 * and counted, how an error line and a source path are read out of build output, how scratch files
 * are found, and how the repair prompt is put together. Attempt blocks built here feed both the
 * report and the prompt, so their section layout is shared between those tests. The later tests
 * touch the real file system under the test temp folder and clean up after themselves. The
 * failed-write test also changes process-wide state, which it puts back before it asserts.
 */
#include "frobbit/compile_loop.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "test_fixtures.hpp"

namespace frobbit {
namespace {

// The limit counts characters, not bytes: each emoji is four bytes, yet kShortenLimit of them pass
// untouched. One more triggers the cut, and the marker is added on top of the limit: 9000 kept
// characters plus a newline and the 14 of "...<truncated>" give 9015.
TEST(CompileReport, ShortenCutsAfter9000Characters) {
  const std::string four = "\xF0\x9F\x98\x80";
  std::string exact;
  for (std::size_t i = 0; i < kShortenLimit; ++i) exact += four;
  EXPECT_EQ(shorten(exact), exact);
  EXPECT_EQ(shorten(exact + four), exact + "\n...<truncated>");
  EXPECT_EQ(corvane::utf8::count(shorten(exact + four)), 9015u);
}

TEST(CompileReport, AttemptBlockLayout) {
  EXPECT_EQ(attemptBlock(2, "b", "", "", "e").text,
            "attempt: 2\nbuild-evidence:\nb\nsource-evidence:\n\npallex-proposal:\n\nveyrin-effect:\ne\n");
  // Each section is shortened on its own, so four sections that are one character too long carry
  // four markers. A single cut over the whole block would leave one marker and lose the later
  // sections.
  const std::string longText(kShortenLimit + 1, 'x');
  const auto block = attemptBlock(1, longText, longText, longText, longText).text;
  std::size_t cuts = 0;
  for (auto at = block.find("...<truncated>"); at != std::string::npos; at = block.find("...<truncated>", at + 1)) ++cuts;
  EXPECT_EQ(cuts, 4u);
}

// A repair is counted per transcript entry, with exact lower case, however many markers the entry
// holds. The count is not limited to the effect section: a marker in the build evidence counts
// even when the effect says "refused", while one quoted in the proposal does not.
TEST(CompileReport, RepairCountAndRendering) {
  const struct {
    const char* name;
    Transcript entries;
    std::int64_t count;
  } cases[] = {
      {"none", {}, 0},
      {"two markers in one entry count once",
       {attemptBlock(1, "", "", "", "hs-json-diff-submit: ok\nhs-reconcile-submit: ok")}, 1},
      {"capitals do not count", {attemptBlock(1, "", "", "", "HS-JSON-DIFF-SUBMIT: OK")}, 0},
      {"a marker quoted by the build output counts", {attemptBlock(1, "assist-submit: ok", "", "", "refused")}, 1},
      {"a single-line entry counts", {TranscriptEntry("hs-json-diff-apply: ok")}, 1},
      // A proposal that merely quotes a marker does not make a refused landing a repair.
      {"a proposal quoting a marker", {attemptBlock(1, "b", "s", "say hs-json-diff-submit: ok", "refused")}, 0},
      {"one per entry",
       {attemptBlock(1, "", "", "", "hs-json-diff-submit: ok"), attemptBlock(2, "", "", "", "build: clean"),
        attemptBlock(3, "", "", "", "hs-reconcile-submit: ok"), TranscriptEntry("terminal: attempt limit reached")},
       2},
  };
  for (const auto& c : cases) {
    const auto r = report(false, c.entries);
    EXPECT_EQ(r.grRepairCount, c.count) << c.name;
  }
  const auto empty = report(true, {});
  EXPECT_EQ(empty.grTranscript, "");
  EXPECT_EQ(renderReport(empty), "Frobbit compile report\nSucceeded: yes\nAccepted repairs: 0\nTranscript:\n");
  // The transcript puts a newline after each entry. A block already ends in one, so a blank line
  // follows it, while the single-line entry "x" just gains its line end.
  const auto failed = report(false, {attemptBlock(1, "", "", "", "hs-json-diff-submit: ok"), TranscriptEntry("x")});
  EXPECT_EQ(failed.grTranscript,
            "attempt: 1\nbuild-evidence:\n\nsource-evidence:\n\npallex-proposal:\n\nveyrin-effect:\n"
            "hs-json-diff-submit: ok\n\nx\n");
  EXPECT_TRUE(renderReport(failed).starts_with("Frobbit compile report\nSucceeded: no\nAccepted repairs: 1\n"));
}

// An absent note and an empty note differ: the first gives no lines, the second gives one empty
// line.
TEST(CompileReport, LandingNote) {
  EXPECT_TRUE(landingNote(std::nullopt).empty());
  EXPECT_EQ(landingNote(std::string()), std::vector<std::string>{""});
  EXPECT_EQ(landingNote("auto: scratch proposal"), std::vector<std::string>{"auto: scratch proposal"});
}

// The first line names src\Util.hs but holds no "error:", so both readers pass over it. The error
// class keeps the line as printed, backslashes included, while the path is cut out of it and
// turned to forward slashes.
TEST(BuildOutput, ErrorClassAndSourcePathOfTheExample) {
  const std::string output =
      "[1 of 3] Compiling Util ( src\\Util.hs, dist\\Util.o )\nsrc\\App\\Main.hs:14:7: error:\n    Variable not in "
      "scope: runApp\n";
  EXPECT_EQ(errorClassFrom(output), "src\\App\\Main.hs:14:7: error:");
  EXPECT_EQ(sourcePathFrom(output), "src/App/Main.hs");
}

// The class is the first line holding lower-case "error:", wherever in the line it stands, and a
// fixed fallback when there is none. In the long case "error:" lies beyond column 240, so the line
// is matched before it is cut to 240 characters. Indentation and a trailing carriage return are
// kept.
TEST(BuildOutput, ErrorClasses) {
  const std::string longLine = std::string(250, 'x') + " error: late";
  const struct {
    std::string output;
    std::string errorClass;
  } cases[] = {
      {"Error: build failed\n", "unknown-compile-error"},
      {"", "unknown-compile-error"},
      {"ok\nwarning: unused, treated as error: yes\nA.hs:1:1: error:\n", "warning: unused, treated as error: yes"},
      {longLine + "\n", std::string(240, 'x')},
      {"  indented error: x\r\n", "  indented error: x\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorClassFrom(c.output), c.errorClass) << c.output;
}

// Only lines with "error:" are searched, and one without a usable path is passed over for the
// next. The path ends right after ".hs", which turns Gen.hsc into Gen.hs. A leading ASCII bracket
// and quote are stripped but the curly quote stays, and a double leading backslash ends up as a
// single slash.
TEST(BuildOutput, SourcePaths) {
  const struct {
    std::string output;
    std::optional<std::string> path;
  } cases[] = {
      {"C:\\work\\proj\\src\\A.hs:3:1: error:\n", "C:/work/proj/src/A.hs"},
      {".\\src\\A.hs:3:1: error:\n", "./src/A.hs"},
      {"src//A.hs:3:1: error:\n", "src/A.hs"},
      {"error: cannot load ('lib\\Util.hs')\n", "lib/Util.hs"},
      {"src\\Gen.hsc:4:2: error:\n", "src/Gen.hs"},
      {"error: in \u2018src/A.hs\u2019\n", "\u2018src/A.hs"},
      {"Foo.HS:1:1: error:\n", std::nullopt},
      {"\\\\share\\A.hs:1:1: error:\n", "/share/A.hs"},
      {"error: no input\nlater src/B.hs:2:2: error: boom\n", "src/B.hs"},
      {"src/A.hs:1:1: warning:\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sourcePathFrom(c.output), c.path) << c.output;
  // The two readers may pick different lines.
  const std::string mixed = "error: no input\nsrc/B.hs:2:2: error: boom\n";
  EXPECT_EQ(errorClassFrom(mixed), "error: no input");
  EXPECT_EQ(sourcePathFrom(mixed), "src/B.hs");
}

// throughHs keeps text up to and including the first ".hs", so "x.hs.bak.hs" gives "x.hs", and the
// match is case-sensitive. normalisePath only turns backslashes into slashes; normaliseSourcePath
// also folds repeated slashes, keeping a trailing one. collapseSeparators on its own leaves double
// backslashes alone.
TEST(BuildOutput, ThroughHsNormaliseAndFirstJust) {
  const struct {
    const char* text;
    std::optional<std::string> through;
  } cases[] = {{"src/Foo.hs:12:5:", "src/Foo.hs"}, {"Foo.hs", "Foo.hs"}, {"x.hs.bak.hs", "x.hs"},
               {".hs", ".hs"},                     {"Foo.HS", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(throughHs(c.text), c.through) << c.text;
  EXPECT_EQ(normalisePath("src\\Foo\\Bar.hs"), "src/Foo/Bar.hs");
  EXPECT_EQ(normaliseSourcePath("src\\Foo\\Bar.hs"), "src/Foo/Bar.hs");
  EXPECT_EQ(normalisePath("a//b///c/"), "a//b///c/");
  EXPECT_EQ(normaliseSourcePath("a//b///c/"), "a/b/c/");
  EXPECT_EQ(collapseSeparators("a\\\\b//c"), "a\\\\b/c");
  EXPECT_EQ(firstJust(std::vector<std::optional<int>>{std::nullopt, 2, 3}), 2);
  EXPECT_EQ(firstJust(std::vector<std::optional<int>>{}), std::nullopt);
}

// The result is the line after the first line that is exactly "veyrin-effect:"; a trailing space
// or leading words spoil the match. When there is no such line, or nothing follows it, the whole
// text comes back, whereas an empty line after the marker gives an empty result.
TEST(BuildOutput, EffectLine) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"attempt: 1\nveyrin-effect:\nhs-json-diff-submit: ok\nmore\n", "hs-json-diff-submit: ok"},
      {"a\nveyrin-effect:", "a\nveyrin-effect:"},
      {"a\nveyrin-effect:\n", "a\nveyrin-effect:\n"},
      {"no marker\n", "no marker\n"},
      {"veyrin-effect:\n\nx\n", ""},
      {"veyrin-effect: \nx\n", "veyrin-effect: \nx\n"},
      {"say veyrin-effect:\nx\n", "say veyrin-effect:\nx\n"},
      {"veyrin-effect:\nfirst\nveyrin-effect:\nsecond\n", "first"},
  };
  for (const auto& c : cases) EXPECT_EQ(effectLine(c.text), c.line) << c.text;
}

TEST(ScratchTargets, DepthFirstInListingOrder) {
  // The listing order is the lister's: here deliberately not sorted.
  const std::map<std::string, std::vector<ScratchEntry>> tree{
      {"", {{"Main.hs", false}, {"notes.txt", false}, {"src", true}, {"Gen.hs", true}, {"Old.HS", false}}},
      {"/src", {{"Deep", true}, {"Foo.hs", false}}},
      {"/src/Deep", {{"Bar.hs", false}, {".", true}, {"..", true}}},
      {"/Gen.hs", {{"X.hs", false}}},
  };
  const std::string base = testing::TempDir() + "/scratch-order";
  std::filesystem::create_directories(base + "/.frobbit-scratch");
  const std::string folder = base + "/.frobbit-scratch";
  std::vector<std::string> listed;
  const DirectoryLister lister = [&](const std::string& dir) -> corvane::Result<std::vector<ScratchEntry>> {
    listed.push_back(dir);
    return tree.at(dir.substr(folder.size()));
  };
  const auto targets = listScratchTargets(base, lister);
  ASSERT_TRUE(targets.ok());
  // src/Deep is listed before Foo.hs, so Bar.hs comes first: a folder is walked to its end at the
  // place where it is listed, not after its sibling files.
  EXPECT_EQ(*targets, (std::vector<std::string>{"Main.hs", "src/Deep/Bar.hs", "src/Foo.hs", "Gen.hs/X.hs"}));
  // A listing failure anywhere fails the whole walk.
  const DirectoryLister failing = [&](const std::string& dir) -> corvane::Result<std::vector<ScratchEntry>> {
    if (dir.ends_with("Deep")) return corvane::fail("cannot list Deep: permission denied");
    return tree.at(dir.substr(folder.size()));
  };
  // Main.hs was already found when Deep fails, yet the caller gets the lister's error text
  // unchanged and no partial list.
  EXPECT_EQ(listScratchTargets(base, failing).error(), "cannot list Deep: permission denied");
  std::filesystem::remove_all(base);
}

TEST(ScratchTargets, OnTheFileSystem) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(testing::TempDir()) / "scratch-fs";
  fs::remove_all(base);
  fs::create_directories(base);
  // A missing folder, or a plain file under its name, counts as a successful walk with no targets,
  // not as an error.
  EXPECT_TRUE(listScratchTargets(base.string())->empty());  // no folder
  std::ofstream(base / ".frobbit-scratch") << "a file in its place";
  EXPECT_TRUE(listScratchTargets(base.string())->empty());
  fs::remove(base / ".frobbit-scratch");
  fs::create_directories(base / ".frobbit-scratch/src/B");
  std::ofstream(base / ".frobbit-scratch/notes.txt") << "x";
  // The walk wants names that end in .hs, so a .hsc file is no target, although the build output
  // reader shortens such a name to .hs.
  std::ofstream(base / ".frobbit-scratch/src/A.hsc") << "x";
  EXPECT_TRUE(listScratchTargets(base.string())->empty());
  // A link back to the folder is not walked: the walk ends, and nothing comes in through it.
  fs::create_directory_symlink(base / ".frobbit-scratch", base / ".frobbit-scratch/src/B/loop");
  fs::create_directories(base / "outside");
  std::ofstream(base / "outside/Out.hs") << "x";
  fs::create_directory_symlink(base / "outside", base / ".frobbit-scratch/out");
  std::ofstream(base / ".frobbit-scratch/src/B/Z.hs") << "x";
  std::ofstream(base / ".frobbit-scratch/src/A.hs") << "x";
  const auto targets = listScratchTargets(base.string());
  ASSERT_TRUE(targets.ok());
  // Order is part of the comparison. Folder B was created before A.hs, so having src/A.hs first
  // does not come from creation order.
  EXPECT_EQ(*targets, (std::vector<std::string>{"src/A.hs", "src/B/Z.hs"}));
  fs::remove_all(base);
}

// Baseline for the prompt tests: it sets just the repository and the landing mode, so the optional
// task context stays out unless a test adds it.
FrobbitConfig promptConfig() {
  FrobbitConfig c;
  c.gcRepository = "/w/proj";
  c.gcLandingMode = LandingMode::LandAuto;
  return c;
}

// This text is embedded in the golden prompt, so changing it, or the Greeting.hs fixture, means
// changing the golden file too.
const char* const kBuild = "src/Greeting.hs:7:14: error:\n    Variable not in scope: salutaton :: [Char]\n";

TEST(FixPromptAssembly, FirstAttemptMatchesTheGoldenFile) {
  const std::string source = corvane::testing::readFixture("broken-project/src/Greeting.hs");
  const std::string prompt = buildPrompt(promptConfig(), {}, "src/Greeting.hs", kBuild, source);
  const auto golden = corvane::files::readFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "agent" / "tests" / "golden" /
                                               "fix-prompt-attempt-1.txt");
  ASSERT_TRUE(golden.ok());
  EXPECT_EQ(prompt, *golden);
  EXPECT_NE(prompt.find("Landing mode: LandAuto\nReturn only a governed JSON unified diff"), std::string::npos);
}

TEST(FixPromptAssembly, OptionalSections) {
  // Returns what stands between the fixed opening and the build output, which is where the
  // optional sections go. The opening is dropped by length, and the end is the first "BUILD" in
  // capitals, so no section passed in may contain that word.
  const auto head = [](const FrobbitConfig& c, const Transcript& t) {
    const std::string prompt = buildPrompt(c, t, "A.hs", "BUILD", "SRC");
    const std::string opening = "Compilation failed. Propose a minimal patch to fix it.\n\nCompiler output:\n";
    return prompt.substr(opening.size(), prompt.find("BUILD") - opening.size());
  };
  const std::string instruction =
      "Return only a governed JSON unified diff for the relevant supplied or retrieved Haskell source/project "
      "descriptor.\n";
  FrobbitConfig c = promptConfig();
  EXPECT_EQ(head(c, {}), "Requested repository: /w/proj\nLanding mode: LandAuto\n" + instruction);
  // The context section is left out for an empty string only; a single space still brings in its
  // heading.
  c.gcTaskContext = " ";
  EXPECT_EQ(head(c, {}), "Requested repository: /w/proj\nLanding mode: LandAuto\n"
                         "Bounty planning context (advisory; still return only a JSON diff):\n \n\n" + instruction);
  c.gcTaskContext.clear();
  c.gcRepository.clear();
  c.gcLandingMode = LandingMode::LandDiffApply;
  EXPECT_EQ(head(c, {}), "Requested repository: \nLanding mode: LandDiffApply\n" + instruction);
  const Transcript three{attemptBlock(1, "one", "", "", ""), attemptBlock(2, "two", "", "", ""),
                         attemptBlock(3, "three", "", "", "e")};
  // Of the three earlier attempts only the last reaches the prompt, so the texts "one" and "two"
  // must not appear.
  EXPECT_EQ(head(c, three), "Requested repository: \nLanding mode: LandDiffApply\n"
                            "Prior rejected attempt (correct its proposal):\n" + three[2].text + "\n\n" + instruction);
  // A long prior entry loses its later sections, the effect first.
  const Transcript longEntry{attemptBlock(1, std::string(8990, 'b'), "source", "", "effect")};
  const std::string withLong = head(c, longEntry);
  EXPECT_EQ(withLong.find("veyrin-effect:"), std::string::npos);
  // The build section has 8990 characters and stays below its own limit, so this cut is made by
  // the prompt assembly. The instruction still follows the marker, which shows that the entry is
  // shortened before it is joined to the rest.
  EXPECT_NE(withLong.find("...<truncated>\n\n" + instruction), std::string::npos);
}

TEST(FixPromptAssembly, OneCutCoversTheWholeHead) {
  FrobbitConfig c = promptConfig();
  c.gcTaskContext = std::string(12000, 'c');
  // The oversized context uses up the head, so the cut takes the build output with it. Sources are
  // appended after that cut and keep all their 12000 characters, and the closing fence stays
  // intact.
  const std::string prompt = buildPrompt(c, {}, "A.hs", "BUILD OUTPUT", std::string(12000, 's'));
  EXPECT_EQ(prompt.find("BUILD"), std::string::npos);
  EXPECT_NE(prompt.find("c\n...<truncated>\n\nRelevant sources:\n--- FILE: A.hs\n```hs\n" + std::string(12000, 's') +
                        "\n```\n\n"),
            std::string::npos);
  EXPECT_TRUE(prompt.ends_with(std::string(12000, 's') + "\n```\n\n"));
}

TEST(ProposalFiles, AFailedWriteLeavesNoFileAndReachesTheCaller) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "proposal-write";
  fs::remove_all(dir);
  // TMPDIR points at a fresh folder, so the emptiness check at the end sees nothing but what this
  // test left behind.
  fs::create_directories(dir);
  const char* oldTmp = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer from getenv. Later oldTmp is
  // only tested for null, to choose between restoring and unsetting the variable.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", dir.c_str(), 1);
  // A file size limit makes the write fail part way (EFBIG instead of the signal).
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it again
  // afterwards. Sixteen bytes are far below the 4096 of the proposal.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool threw = false, ran = false;
  try {
    withDiffFile(std::string(4096, 'd'), [&](const std::string&) { return ran = true; });
  } catch (const std::runtime_error&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldSignal);
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  // The checks wait until the limit, the signal and TMPDIR are restored, since the size limit
  // would also hit files the test framework writes. The action must not have run on a half-written
  // file.
  EXPECT_TRUE(threw);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(ProposalFiles, AFileThatCannotBeRemovedKeepsWhatTheActionGaveAndIsNamed) {
  namespace fs = std::filesystem;
  // The action puts a non-empty folder where its file was, so the removal fails.
  std::string path;
  // Records the path for the message check and the clean-up, then swaps the file for a folder with
  // a child, which a plain remove refuses to delete.
  const auto block = [&](const std::string& file) {
    path = file;
    fs::remove(file);
    fs::create_directories(file + "/inside");
  };
  ::testing::internal::CaptureStderr();
  const int result = withTempFile("x", [&](const std::string& file) {
    block(file);
    return 7;
  });
  std::string err = ::testing::internal::GetCapturedStderr();
  // A failed removal is only reported on standard error; the action's 7 is still returned.
  EXPECT_EQ(result, 7);
  EXPECT_NE(err.find("temporary proposal file left behind: " + path), std::string::npos) << err;
  fs::remove_all(path);
  // A failing action's own error still reaches the caller.
  ::testing::internal::CaptureStderr();
  // The lambda needs its explicit int return type, since it has no return statement and would
  // otherwise be deduced as void. block sets path again, so the message is matched against this
  // second file.
  EXPECT_THROW(withDiffFile("x",
                            [&](const std::string& file) -> int {
                              block(file);
                              throw std::invalid_argument("landing failed");
                            }),
               std::invalid_argument);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("temporary proposal file left behind: " + path), std::string::npos) << err;
  fs::remove_all(path);
}

}  // namespace
}  // namespace frobbit
