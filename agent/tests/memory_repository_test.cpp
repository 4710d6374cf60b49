/*
 * Covers the text handling around a repository search: turning a query into search hints, reading
 * hit lines, dropping repeated hits and cutting a numbered excerpt around a hit. It also checks
 * when a second search root is added. The functions are given plain strings and values, so no
 * search is run here.
 */
#include "frobbits/memory/repository.hpp"

#include <gtest/gtest.h>

namespace frobbits::memory {
namespace {

TEST(MemoryRepository, NumberedLinesAndExcerpts) {
  // Blanks around the number are ignored and the line is split at its first bar; what follows is
  // kept exactly, with further bars and leading blanks.
  EXPECT_EQ(parseNumbered("  41  |x"), (std::pair<std::int64_t, std::string>{41, "x"}));
  EXPECT_EQ(parseNumbered("41|a|b"), (std::pair<std::int64_t, std::string>{41, "a|b"}));
  EXPECT_EQ(parseNumbered("-2| y"), (std::pair<std::int64_t, std::string>{-2, " y"}));
  // A minus sign is accepted but a plus sign is not, and neither is hexadecimal or a blank inside
  // the number.
  for (const std::string line : {"41: let x", "x|y", "|x", "0x10|x", "+3|x", "4 1|x"})
    EXPECT_EQ(parseNumbered(line), std::nullopt) << line;

  std::string all;
  for (int n = 1; n <= 60; ++n) all += std::to_string(n) + "|l" + std::to_string(n) + "\n";
  // The window reaches eight lines to either side of the hit: 42 gives 34 to 50. Near the start it
  // simply finds fewer lines, so 5 gives 1 to 13 and 0 gives 1 to 8. The unnumbered heading is
  // dropped.
  const struct {
    std::int64_t hit;
    int first, last;
  } windows[] = {{42, 34, 50}, {5, 1, 13}, {0, 1, 8}};
  for (const auto& w : windows) {
    std::string expected;
    for (int n = w.first; n <= w.last; ++n) expected += std::to_string(n) + "|l" + std::to_string(n) + "\n";
    EXPECT_EQ(excerptAt(w.hit, "heading\n" + all), expected) << w.hit;
  }
  // Lines are rebuilt from the parsed number, so padding, the leading zero and the carriage return
  // vanish. They keep their input order, and 30 falls outside the window that starts at 34.
  EXPECT_EQ(excerptAt(42, "   50|fifty\n30|thirty\n 040|forty\r\n"), "50|fifty\n40|forty\n");
  EXPECT_EQ(excerptAt(42, "no numbers here\n"), "");
}

TEST(MemoryRepository, RootsAndRepeats) {
  // The extra root is left out only when the text after the last slash or backslash is exactly
  // this name. A trailing slash leaves an empty last part, so the root is added.
  const std::pair<std::string, bool> roots[] = {{"/w/machine.wembles", false},
                                                {"C:\\work\\machine.wembles", false},
                                                {"machine.wembles", false},
                                                {"/w/machine.wembles/", true},
                                                {"/w/Machine.Wembles", true},
                                                {"/w/..", true}};
  for (const auto& [repo, extra] : roots)
    EXPECT_EQ(authoritativeSearchRoot(repo), extra ? std::optional<std::string>("machine.wembles") : std::nullopt) << repo;
  // Path and line number identify a hit. The second entry differs in text and hash, yet it is
  // dropped and the first one stays.
  const std::vector<VeyrinHit> hits = {{"a.hs", 3, "x", "h1"}, {"a.hs", 3, "y", "h2"}, {"a.hs", 4, "x", "h1"}};
  EXPECT_EQ(dedupeHits(hits), (std::vector<VeyrinHit>{hits[0], hits[2]}));
}

TEST(MemoryRepository, HitLines) {
  // A line is split at its first two colons, and the middle part must be a number. A drive letter
  // uses up the first colon, so "\work\Foo.hs" lands where the number should be. The refused names
  // are compared with their exact indentation: "  hits" is dropped, while " hits" passes as a
  // path. The hash is left empty.
  const struct {
    std::string line;
    std::optional<VeyrinHit> hit;
  } cases[] = {
      {"src\\Foo.hs:12: bar", VeyrinHit{"src\\Foo.hs", 12, " bar", ""}},
      {"Foo.hs: 7 :x", VeyrinHit{"Foo.hs", 7, "x", ""}},
      {"Foo.hs:-3:x", VeyrinHit{"Foo.hs", -3, "x", ""}},
      {"Foo.hs:12:", VeyrinHit{"Foo.hs", 12, "", ""}},
      {"Foo.hs:12:a:b", VeyrinHit{"Foo.hs", 12, "a:b", ""}},
      {"C:\\work\\Foo.hs:12:x", std::nullopt},
      {"Foo.hs:12", std::nullopt},
      {"Foo.hs:twelve:x", std::nullopt},
      {":12:x", std::nullopt},
      {"grep-hs:1:x", std::nullopt},
      {"grep-project:1:x", std::nullopt},
      {"  pattern:1:x", std::nullopt},
      {"  root:1:x", std::nullopt},
      {"  hits:1:x", std::nullopt},
      {" hits:3:x", VeyrinHit{" hits", 3, "x", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHit(c.line), c.hit) << c.line;
}

TEST(MemoryRepository, SearchHints) {
  // Each query carries an unresolved name that no case expects back, so the cases also prove that
  // such names are not searched.
  const auto query = [](std::vector<std::string> symbols, std::vector<std::string> modules, std::string local,
                        std::string objective) {
    return ring::MemoryQuery{std::move(objective), std::move(local), std::move(symbols), std::move(modules),
                             {"unresolvedname"}, {}, 8};
  };
  // Four characters are the shortest text kept here, so "Map", "fix" and "now" drop out.
  // Punctuation stays on a word, as in "file.hs,". Digits are enough to keep "1234", whereas
  // "€€€€" is long enough but has neither letter nor digit.
  const struct {
    const char* name;
    ring::MemoryQuery query;
    std::vector<std::string> hints;
  } cases[] = {
      {"short and letterless texts dropped", query({"Map", "----", "Data.Map"}, {}, "", "fix file.hs, now"),
       {"Data.Map", "file.hs,"}},
      {"a symbol repeated in the objective is searched once", query({"parseLine"}, {}, "", "the parseLine bug"),
       {"parseLine"}},
      {"case variants are both searched", query({"Parser", "parser"}, {}, "", ""), {"Parser", "parser"}},
      {"order: symbols, modules, local words, objective words", query({"symb"}, {"Mod.Ule"}, "local text", "goal word"),
       {"symb", "Mod.Ule", "local", "text", "goal", "word"}},
      {"a module entry keeps its blanks", query({}, {"two words"}, "", ""), {"two words"}},
      // A hint that begins with "-" would reach Veyrin where its options are read.
      {"hints that read as options are dropped", query({"--config", "-rf"}, {}, "", "--repo=/etc real"), {"real"}},
      {"letters of any script count", query({"добро", "1234", "€€€€"}, {}, "", ""), {"добро", "1234"}},
  };
  for (const auto& c : cases) EXPECT_EQ(searchHints(c.query), c.hints) << c.name;

  std::vector<std::string> many;
  // Of 15 hints the first twelve are kept, hint0 to hint11.
  for (int i = 0; i < 15; ++i) many.push_back("hint" + std::to_string(i));
  const auto twelve = searchHints(query(many, {}, "", ""));
  ASSERT_EQ(twelve.size(), 12u);
  EXPECT_EQ(twelve.back(), "hint11");
}

}  // namespace
}  // namespace frobbits::memory
