/*
 * Checks how the ring study page is put together: definition block, catalogue, evidence table,
 * then the whole page. Rows and targets are separate inputs joined by target id, so a row can name
 * a target that has no definition, and a target without rows appears only in the catalogue. The
 * small renderers are pinned first, and the page tests then use their output as the expected text.
 * The last test compares a complete page with a stored fixture, so an intended change of markup
 * needs that fixture updated too.
 */
#include <gtest/gtest.h>

#include "text_counts.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/academy/ring_report/html.hpp"
#include "frobbits/academy/ring_targets.hpp"
#include "test_fixtures.hpp"

namespace frobbits::academy::ring_html {
namespace {

// Iteration limit 3, repetition 1, 2 provider calls, 1 assessor call and score 50 are fixed, and
// they are the numbers seen in the expected table cells below.
RingStudyRow run(std::string target, bool passed, std::int64_t depth = 1, std::string policy = "p",
                 std::string mode = "soft-assessed") {
  return {"s", "a", std::move(target), std::move(policy), depth, 3, 1, 2, 1, 50, passed, std::move(mode), "e", "t"};
}
// Family, stage basis and title carry markup characters on purpose, so a renderer that forgets to
// escape one of these fields fails the exact comparisons.
RingTarget target(std::string id, std::vector<std::string> forbidden = {}) {
  return makeTarget(std::move(id), "fam<ily>", "lang", "stage-1", "basis & more", "Title \"q\"", 1, 1, "line one\nline two",
                    "outcome", {"e1", "e2"}, std::move(forbidden), "assessor", "cluster");
}
using corvane::testing::occurrences;

// A success rate is shown only from six observations on: five passes in five stay unresolved,
// while 5 of 6 shows 83%. The rate is truncated, so 4 of 6 (66.67) reads 66%.
TEST(RingPageDefinition, ObservedDifficultyAndTheBlock) {
  struct Case {
    int rows, passed;
    const char* difficulty;
  };
  for (const auto& c : std::vector<Case>{{0, 0, "unresolved: fewer than 6 observations"},
                                         {5, 5, "unresolved: fewer than 6 observations"},
                                         {6, 5, "83% observed success"},
                                         {6, 4, "66% observed success"},
                                         {6, 6, "100% observed success"},
                                         {7, 0, "0% observed success"}}) {
    std::vector<RingStudyRow> rows;
    // Depths and policies are mixed so that the count must span all rows of the target; counting
    // per depth or per policy would leave six rows under the limit.
    for (int i = 0; i < c.rows; ++i) rows.push_back(run("t", i < c.passed, i % 3, "p" + std::to_string(i % 2)));
    const auto block = renderDefinition(target("t"), rows);
    EXPECT_NE(block.find(" | observed difficulty: " + std::string(c.difficulty) + " | content hash: "), std::string::npos)
        << block;
  }
  const auto block = renderDefinition(target("t"), {});
  // The hash is taken from a second, equal target, so the comparison also relies on equal fields
  // giving an equal content hash.
  EXPECT_EQ(block,
            "<p><strong>Title &quot;q&quot;</strong> | family: fam&lt;ily&gt; | language: lang | declared stage: "
            "stage-1</p>\n<p class=\"note\">basis &amp; more | observed difficulty: unresolved: fewer than 6 "
            "observations | content hash: " +
                target("t").ringTargetContentHash +
                "</p>\n<pre>requested-outcome: outcome\nexpected-properties: e1; e2\nforbidden-shortcuts: none "
                "declared\nassessor: assessor\nsimilarity-cluster: cluster\n\nMODEL INPUT:\nline one\nline two\n</pre>\n");
  // The list is joined with "; " before the check for emptiness. One empty entry joins to nothing
  // and reads as none declared, but two leave the separator, which is kept.
  EXPECT_NE(renderDefinition(target("t", {""}), {}).find("forbidden-shortcuts: none declared\n"), std::string::npos);
  EXPECT_NE(renderDefinition(target("t", {"", ""}), {}).find("forbidden-shortcuts: ; \n"), std::string::npos);
  EXPECT_NE(renderDefinition(target("t", {"a<b", "c"}), {}).find("forbidden-shortcuts: a&lt;b; c\n"), std::string::npos);
}

TEST(RingPageTables, CatalogueAndEvidence) {
  const std::string catalogueHead =
      "<section class=\"catalog\"><h2>Benchmark catalogue</h2><div class=\"table-wrap\"><table><thead><tr><th>Target"
      "</th><th>Family</th><th>Language</th><th>Declared stage</th><th>Stage basis</th><th>Hash</th><th>Cluster</th>"
      "</tr></thead><tbody>";
  EXPECT_EQ(renderCatalog({}), catalogueHead + "</tbody></table></div></section>");
  // Blank fields still produce all seven cells, which keeps the columns lined up with the header.
  EXPECT_EQ(catalogRow(RingTarget{}), "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>");
  EXPECT_NE(catalogRow(target("it's")).find("<td>it's</td><td>fam&lt;ily&gt;</td>"), std::string::npos);
  // Header cells are th, so counting a row start followed by td counts targets alone. Adding or
  // removing a built-in target changes this number.
  EXPECT_EQ(occurrences(renderCatalog(ringTargets()), "<tr><td>"), 51u);

  RingStudyRow row = run("t", false, 0, "policy-v2-1234567890", "m<");
  // The lowest 64-bit value must print in full; code that negates it to print the digits would
  // overflow.
  row.ringRowScore = INT64_MIN;
  row.ringRowRepetition = 2;
  // Cell order is policy, mode, depth, iteration limit, repetition, passed, score, provider calls,
  // assessor calls. Several are plain integers, so only exact text reveals two swapped columns.
  EXPECT_EQ(evidenceRow(row),
            "<tr><td>policy-v2-1234567890</td><td>m&lt;</td><td class=\"num\">0</td><td class=\"num\">3</td><td "
            "class=\"num\">2</td><td class=\"num\">no</td><td class=\"num\">-9223372036854775808</td><td "
            "class=\"num\">2</td><td class=\"num\">1</td></tr>");
  EXPECT_NE(evidenceRow(run("t", true)).find("<td class=\"num\">yes</td>"), std::string::npos);
  EXPECT_TRUE(renderEvidenceTable({}).ends_with("<th>Assessor calls</th></tr></thead><tbody></tbody></table></div>"));
  // Identical rows are separate observations and both are printed.
  EXPECT_EQ(occurrences(renderEvidenceTable({run("t", true), run("t", true)}), evidenceRow(run("t", true))), 2u);
}

TEST(RingPage, FrameSectionsAndOrder) {
  // B is defined twice to show that the catalogue takes the list as given, while study sections
  // follow the rows and do not double.
  const std::vector<RingTarget> targets{target("A"), target("B"), target("B")};
  const auto empty = renderRingStudyHtml({}, {}, targets);
  // With no rows the status line leads straight to the catalogue; the blank line marks the place
  // where the study sections would stand.
  EXPECT_NE(empty.find("<div class=\"status\">0 observations. Declared stages are authored curriculum labels, not "
                       "calibrated difficulty. Selection requires at least 3 samples and 80% success.</div>\n\n" +
                       renderCatalog(targets) + "\n" + renderPolicies({}) + "\n</main></body></html>\n"),
            std::string::npos)
      << empty;
  EXPECT_TRUE(empty.starts_with("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"));
  EXPECT_EQ(empty.find("<script"), std::string::npos);

  // A appears twice with another target between, and A and a differ only in case. The expected
  // result is four sections: A, B, C<&> and a.
  const std::vector<RingStudyRow> rows{run("A", true, 1), run("B", false), run("A", false, 2), run("C<&>", true),
                                       run("a", true)};
  const auto page = renderRingStudyHtml(rows, {}, targets);
  EXPECT_NE(page.find("<div class=\"status\">5 observations."), std::string::npos);
  const auto a = page.find("<section class=\"study\"><h2>A</h2>");
  const auto b = page.find("<section class=\"study\"><h2>B</h2>");
  const auto c = page.find("<section class=\"study\"><h2>C&lt;&amp;&gt;</h2>");
  const auto lower = page.find("<section class=\"study\"><h2>a</h2>");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, lower);
  EXPECT_NE(lower, std::string::npos);
  // A's section is cut out as everything up to B's heading, which relies on the order asserted
  // above. It must equal renderTargetStudy for A alone, so the page adds nothing of its own
  // between sections.
  const std::string sectionA = page.substr(a, b - a);
  EXPECT_EQ(occurrences(sectionA, "<tr><td>p</td>"), 2u);
  // Within a section the rows keep the order in which they were given.
  EXPECT_LT(sectionA.find(evidenceRow(rows[0])), sectionA.find(evidenceRow(rows[2])));
  EXPECT_EQ(sectionA, renderTargetStudy(rows, targets, "A"));
  // C<&> has no definition, so a short notice replaces the block and the legend still follows.
  EXPECT_NE(page.find("<h2>C&lt;&amp;&gt;</h2>\n<p>Target definition unavailable.</p>\n<div class=\"legend\">"),
            std::string::npos);
  // The definition block ends in its own line feed, so joining leaves a blank line here; the
  // notice for a missing definition has none.
  EXPECT_NE(sectionA.find("</pre>\n\n<div class=\"legend\">"), std::string::npos);
  EXPECT_EQ(occurrences(sectionA, "<svg "), 3u);
  EXPECT_EQ(occurrences(renderRingStudyHtml(rows, {}, targets), "<h2>B</h2>"), 1u);
  EXPECT_TRUE(page.ends_with("</main></body></html>\n"));
  EXPECT_EQ(observedTargetIds(rows), (std::vector<std::string>{"A", "B", "C<&>", "a"}));
}

TEST(RingPage, GoldenPage) {
  std::vector<RingStudyRow> rows;
  // The remainders vary the fields at different rates: targets alternate, depths cycle through 0,
  // 1 and 2, and rows 1, 4 and 7 fail. Scores wrap at 101 to stay within 0 to 100, for example 3 *
  // 37 = 111 gives 10.
  for (int i = 0; i < 8; ++i) {
    rows.push_back({"s", "nib", i % 2 ? "code-hs-001" : "drill-hs-101", i % 3 ? "policy-v2-1" : "policy-v2-2", i % 3,
                    1 + i % 2, 1 + i / 4, i, i % 2, (i * 37) % 101, i % 3 != 1,
                    i % 2 ? "soft-assessed" : "compile-confirmed", "e", "2026-12-27T08:00:00Z"});
  }
  rows.push_back({"s", "nib", "hand-made", "policy-v2-1", 0, 1, 1, 0, 0, 0, false, "soft-assessed", "e", "t"});
  const std::vector<PolicySnapshot> snapshots{{"policy-v2-1", "FROBBITS_RING_POLICY_V1\nagent: nib\n</pre> &amp;\n"},
                                              {"policy-v2-2/retrieval:on", "text\n"}};
  const auto page = renderRingStudyHtml(rows, snapshots, ringTargets());
  // Rendering the same input twice must give the same text, otherwise the comparison with the
  // fixture could not hold from run to run.
  EXPECT_EQ(page, renderRingStudyHtml(rows, snapshots, ringTargets()));
  // Compared whole, but not printed whole: the page is long.
  EXPECT_TRUE(page == corvane::testing::readFixture("ring-study-report.html"))
      << "the page differs from tests/fixtures/ring-study-report.html";
}

}  // namespace
}  // namespace frobbits::academy::ring_html
