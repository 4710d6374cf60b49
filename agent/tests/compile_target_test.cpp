/*
 * Checks how a compile target is read from manifest text: single values are parsed with fallbacks,
 * lines are split into fields, paths are resolved against the manifest's folder, and the result is
 * printed as a report and in debug form. Most tests work on plain strings; the last one uses a
 * scratch world on disk. Bad optional values fall back to defaults, while a missing required field
 * gives no target at all.
 */
#include "frobbits/compile_target.hpp"

#include <gtest/gtest.h>

#include "frobbit/pallex_client.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

using Opt = std::optional<std::string>;

// Surrounding blanks and a carriage return are trimmed, then the rest must be plain digits; signs,
// hex, brackets, decimals and overflow give the defaults 3, 1 and 2. Zero is valid for the ring
// depth only. A value out of range is replaced, not clamped: 4 as ring depth gives 1, not 3.
TEST(CompileTarget, IntegerSwitchTables) {
  const struct {
    Opt value;
    std::int64_t attempts, ringDepth, iterationMax;
  } cases[] = {
      {std::nullopt, 3, 1, 2},
      {" 12 ", 12, 1, 12},
      {"0", 3, 0, 2},
      {"-1", 3, 1, 2},
      {"- 1", 3, 1, 2},
      {"+5", 3, 1, 2},
      {"3 # c", 3, 1, 2},
      {"0x10", 3, 1, 2},
      {"(2)", 3, 1, 2},
      {"007", 7, 1, 7},
      {"3", 3, 3, 3},
      {"4", 4, 1, 4},
      {"2.0", 3, 1, 2},
      {"99999999999999999999", 3, 1, 2},
      {"1\r", 1, 1, 1},
      {"", 3, 1, 2},
  };
  for (const auto& c : cases) {
    const auto shown = c.value.value_or("<absent>");
    EXPECT_EQ(parseAttempts(c.value), c.attempts) << shown;
    EXPECT_EQ(parseRingDepth(c.value), c.ringDepth) << shown;
    EXPECT_EQ(parseIterationMax(c.value), c.iterationMax) << shown;
  }
}

// Modes are trimmed but compared with exact case and spelling, and any unknown word falls back to
// ClosedLoop. The landing value is kept as written apart from trimming, and a blank one becomes
// "auto".
TEST(CompileTarget, ModeAndLandingTables) {
  const struct {
    Opt value;
    CompileMode mode;
  } modes[] = {
      {std::nullopt, CompileMode::ClosedLoop}, {"closed-loop", CompileMode::ClosedLoop},
      {"closed loop", CompileMode::ClosedLoop}, {"closed", CompileMode::ClosedLoop},
      {"format-only", CompileMode::FormatOnly}, {"format only", CompileMode::FormatOnly},
      {"format", CompileMode::FormatOnly},      {" triage ", CompileMode::FormatOnly},
      {"Format", CompileMode::ClosedLoop},      {"format_only", CompileMode::ClosedLoop},
      {"format-", CompileMode::ClosedLoop},     {"format--only", CompileMode::ClosedLoop},
      {"-format", CompileMode::ClosedLoop},     {"other", CompileMode::ClosedLoop},
  };
  for (const auto& m : modes) EXPECT_EQ(parseMode(m.value), m.mode) << m.value.value_or("<absent>");

  EXPECT_EQ(parseLanding(std::nullopt), "auto");
  EXPECT_EQ(parseLanding(" \t "), "auto");
  EXPECT_EQ(parseLanding(" Diff-Json "), "Diff-Json");
  EXPECT_EQ(dropWhileEnd([](char32_t c) { return c == U'x'; }, "axx"), "a");
}

TEST(CompileTarget, FieldLinesAndLookup) {
  using Field = std::optional<std::pair<std::string, std::string>>;
  // The line splits at its first colon, so "a:b" survives as a value. Blanks before the key and
  // the value go, but those after them stay, which is why "key " keeps its space. An empty key or
  // a blank value means there is no field.
  EXPECT_EQ(parseField("  compile-repo:  ../x \r"), (Field{{"compile-repo", "../x \r"}}));
  EXPECT_EQ(parseField("compile-target: a:b"), (Field{{"compile-target", "a:b"}}));
  EXPECT_EQ(parseField("key :v"), (Field{{"key ", "v"}}));
  EXPECT_EQ(parseField("FROBBITS_EVAL_ENV_V1"), Field{});
  EXPECT_EQ(parseField(": v"), Field{});
  EXPECT_EQ(parseField("k:   "), Field{});

  // Blank values are skipped, so the first usable line wins over the later duplicate. Keys must
  // match exactly, including case and trailing space. A leading "#" has no special meaning: it
  // simply becomes part of the key.
  const std::string manifest =
      "compile-landing:   \n"
      "\tcompile-landing: first\n"
      "compile-landing: second\n"
      "compile-mode : format\n"
      "Compile-Attempts: 9\n"
      "# compile-attempts: 8\n";
  EXPECT_EQ(lookupField("compile-landing", manifest), "first");
  EXPECT_EQ(lookupField("compile-mode", manifest), std::nullopt);
  EXPECT_EQ(lookupField("compile-attempts", manifest), std::nullopt);
  EXPECT_EQ(lookupField("# compile-attempts", manifest), "8");

  // An absolute path ignores the manifest folder, and a relative one is appended to it. Double
  // slashes and "." are dropped, but ".." is kept and not folded.
  EXPECT_EQ(resolveManifestPath(".frobbits-evaluation", "/r//a/./b"), "/r/a/b");
  EXPECT_EQ(resolveManifestPath(".frobbits-evaluation", "../x"), ".frobbits-evaluation/../x");
}

TEST(CompileTarget, ManifestFieldsOfTheDefaultAndOfEditedManifests) {
  const std::string def(frobbit::frobbitsManifestText);
  const auto t = resolveManifestFields("./.frobbits-evaluation/manifest.txt", def);
  ASSERT_TRUE(t.has_value());
  const CompileTarget want{".frobbits-evaluation/../../machine.wemble/veyrin.config", std::nullopt, std::nullopt,
                           ".frobbits-evaluation/../..", 3, CompileMode::ClosedLoop, "auto", 1, 2};
  EXPECT_EQ(*t, want);

  // parseField leaves the carriage return in the value, so this checks that it is gone by the time
  // the target is built: both line endings must give equal targets.
  std::string crlf;
  for (char c : def) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(resolveManifestFields("./.frobbits-evaluation/manifest.txt", crlf), t);

  const auto edited = resolveManifestFields("/w/.frobbits-evaluation/manifest.txt",
                                            "compile-veyrin-config: /abs//v.config\n"
                                            "compile-repo: repo\n"
                                            "compile-authority: auth/./a\n"
                                            "compile-target:  lib:pkg \n"
                                            "compile-mode: triage\n");
  ASSERT_TRUE(edited.has_value());
  EXPECT_EQ(edited->ctVeyrinConfig, "/abs/v.config");
  EXPECT_EQ(edited->ctRepository, "/w/.frobbits-evaluation/repo");
  EXPECT_EQ(edited->ctVeyrinAuthority, "/w/.frobbits-evaluation/auth/a");
  EXPECT_EQ(edited->ctVeyrinTarget, "lib:pkg");
  EXPECT_EQ(edited->ctMode, CompileMode::FormatOnly);

  // The config and the repository are both required. A repository line with only blanks counts as
  // missing.
  EXPECT_EQ(resolveManifestFields("m", "compile-veyrin-config: v\n"), std::nullopt);
  EXPECT_EQ(resolveManifestFields("m", "compile-veyrin-config: v\ncompile-repo:   \n"), std::nullopt);
  EXPECT_EQ(resolveManifestFields("m", "compile-repo: r\n"), std::nullopt);
}

TEST(CompileTarget, ReportAndDebugForm) {
  // The values are positional and follow the member order of CompileTarget, as the debug form
  // below shows. They differ from the defaults where possible, so a swapped or dropped field
  // becomes visible.
  const CompileTarget t{"v", "a", "t", "r", 5, CompileMode::FormatOnly, "Diff-Json", 0, 4};
  EXPECT_EQ(renderCompileTarget(t),
            "compile-target: ok\nveyrin-config: v\nveyrin-authority: a\nveyrin-target: t\nrepository: r\n"
            "max-attempts: 5\nmode: FormatOnly\nlanding: Diff-Json\nimplementation-ring-depth: 0\n"
            "implementation-iteration-max: 4\nscratch-dir: .frobbit-scratch/<repo-relative.hs>\n");
  EXPECT_EQ(corvane::textform::show(t),
            "CompileTarget {ctVeyrinConfig = \"v\", ctVeyrinAuthority = Just \"a\", ctVeyrinTarget = Just \"t\", "
            "ctRepository = \"r\", ctMaxAttempts = 5, ctMode = FormatOnly, ctLanding = \"Diff-Json\", "
            "ctImplementationRingDepth = 0, ctImplementationIterationMax = 4}");
  // Equality has to include the optional members: clearing just one of them makes the targets
  // differ.
  CompileTarget other = t;
  other.ctVeyrinTarget.reset();
  EXPECT_TRUE(t != other);
}

TEST(CompileTarget, ReadingCreatesNothing) {
  frobbits::testing::ScratchWorld world;
  // Without frobbit.config the read is an error; with a config but no manifest it succeeds and
  // holds no target. Callers have to tell these two apart, and the read must not create the
  // evaluation folder.
  EXPECT_EQ(readCompileTarget().error(), frobbit::kConfigNotFound);
  world.write("frobbit.config", "");
  auto r = readCompileTarget();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));
  // A folder in place of the manifest file is treated like a missing manifest, not as an error.
  world.mkdir(".frobbits-evaluation/manifest.txt");
  EXPECT_EQ(readCompileTarget().value(), std::nullopt);
}

}  // namespace
}  // namespace frobbits
