#include "frobbit/compile_loop.hpp"

#include <gtest/gtest.h>

#include "corvane/core/utf8.hpp"

namespace frobbit {
namespace {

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
  const std::string longText(kShortenLimit + 1, 'x');
  const auto block = attemptBlock(1, longText, longText, longText, longText).text;
  std::size_t cuts = 0;
  for (auto at = block.find("...<truncated>"); at != std::string::npos; at = block.find("...<truncated>", at + 1)) ++cuts;
  EXPECT_EQ(cuts, 4u);
}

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
  const auto failed = report(false, {attemptBlock(1, "", "", "", "hs-json-diff-submit: ok"), TranscriptEntry("x")});
  EXPECT_EQ(failed.grTranscript,
            "attempt: 1\nbuild-evidence:\n\nsource-evidence:\n\npallex-proposal:\n\nveyrin-effect:\n"
            "hs-json-diff-submit: ok\n\nx\n");
  EXPECT_TRUE(renderReport(failed).starts_with("Frobbit compile report\nSucceeded: no\nAccepted repairs: 1\n"));
}

TEST(CompileReport, LandingNote) {
  EXPECT_TRUE(landingNote(std::nullopt).empty());
  EXPECT_EQ(landingNote(std::string()), std::vector<std::string>{""});
  EXPECT_EQ(landingNote("auto: scratch proposal"), std::vector<std::string>{"auto: scratch proposal"});
}

}  // namespace
}  // namespace frobbit
