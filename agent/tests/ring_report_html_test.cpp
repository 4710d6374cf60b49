/*
 * Pins the text from which the HTML report of ring studies is built: number and coordinate helpers
 * first, then the SVG charts and the legend. Rows made by run go through the selectors and
 * renderers, and the output is compared as exact strings or fragments, so a changed coordinate,
 * colour, escape or line break shows up here. The charts share one plot area, x from 60 to 870 and
 * y from 250 at 0% up to 25 at 100%, so one percent is 2.25 units. Series colours follow the order
 * in which the rows first name each series.
 */
#include "frobbits/academy/ring_report/html.hpp"

#include <gtest/gtest.h>

#include "text_counts.hpp"

#include <cmath>
#include <limits>

#include "corvane/core/text.hpp"

namespace frobbits::academy::ring_html {
namespace {

// Study, agent, target and repetition are the same in every row, so grouping in these tests can
// rest only on policy, mode, depth and the other arguments.
RingStudyRow run(std::string policy, std::string mode, std::int64_t depth, std::int64_t iterations, bool passed,
                 std::int64_t calls = 0, std::int64_t score = 0) {
  return {"s", "a", "t", std::move(policy), depth, iterations, 1, calls, 0, score, passed, std::move(mode), "e", "st"};
}
using corvane::testing::occurrences;

// Blank lines count as lines, but a final line feed adds none: the cost chart below ends in a line
// feed and its last line is still the closing svg tag.
std::vector<std::string_view> lines(std::string_view text) { return corvane::lineFeedLines(text); }

// Rounding works on the shortest decimal digits that identify the double, not on its binary value.
// The double 0.15 lies just under the half, yet it counts as a tie and goes to 0.2; 0.45 goes to
// 0.4 because 4 is even. Carries run through the whole part (99.96 gives 100.0), and the sign
// survives a result of zero (-0.04 gives -0.0).
TEST(RingHtmlText, NumberRoundsTheShortestDigitsHalfToEven) {
  struct Case {
    double x;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{
           {0.0, "0.0"},        {-0.0, "-0.0"},      {0.25, "0.2"},        {0.35, "0.4"},       {0.15, "0.2"},
           {0.45, "0.4"},       {0.05, "0.0"},       {0.04, "0.0"},        {99.96, "100.0"},    {-2.5, "-2.5"},
           {1e22, "10000000000000000000000.0"},       {193.75, "193.8"},    {81.25, "81.2"},     {137.5, "137.5"},
           {175.74999999999997, "175.7"},             {9.95, "10.0"},        {9.96, "10.0"},      {0.95, "1.0"},
           {1.05, "1.0"},       {2.675, "2.7"},      {123456.789, "123456.8"}, {5e-324, "0.0"},  {0.96, "1.0"},
           {-0.04, "-0.0"},     {1.0, "1.0"},        {1e300 * 10, "10000000000000000524" "00000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "0000000000000000000000000000000000000000"
                                                                  "000000000000000000000000000.0"},
           {std::numeric_limits<double>::quiet_NaN(), "NaN"},
           {std::numeric_limits<double>::infinity(), "Infinity"},
           {-std::numeric_limits<double>::infinity(), "-Infinity"}}) {
    if (std::string(c.text).size() > 100) {
      // 1e301: the shortest digits are "1" and 301 zeros follow.
      EXPECT_EQ(number(c.x), "1" + std::string(301, '0') + ".0");
      continue;
    }
    EXPECT_EQ(number(c.x), c.text) << c.x;
  }
  // On paper 33% is 250 - 74.25 = 175.75, which would tie and round to 175.8. The computed double
  // falls just below, at 175.74999999999997, so 175.7 also pins the order of the arithmetic. The
  // next two are true ties: 193.75 goes up to the even 8, 81.25 down to the even 2.
  EXPECT_EQ(number(yPosition(33)), "175.7");
  EXPECT_EQ(number(yPosition(25)), "193.8");
  EXPECT_EQ(number(yPosition(75)), "81.2");
  EXPECT_EQ(number(std::numeric_limits<double>::max()).size(), 311u);  // 309 digits, point, one decimal
}

TEST(RingHtmlText, ScalesSeriesAndColours) {
  // A single tick sits in the middle, (60 + 870) / 2 = 465, whatever value is asked for, since
  // there is no gap to divide the width by.
  EXPECT_EQ(xPosition({7}, 7), 465.0);
  EXPECT_EQ(xPosition({7}, 3), 465.0);
  EXPECT_EQ(xPosition({0, 1, 2, 3}, 2), 600.0);
  std::vector<std::int64_t> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back(i);
  // Position comes from the place in the list: twelve ticks leave eleven gaps, so the second is at
  // 60 + 810 / 11 = 133.636.
  EXPECT_EQ(number(xPosition(twelve, 2)), "133.6");
  // A value that is not among the ticks, or an empty tick list, falls back to the left edge.
  EXPECT_EQ(xPosition({0, 1}, 9), 60.0);
  EXPECT_EQ(xPosition({}, 9), 60.0);
  EXPECT_EQ(colour(0), "#176b87");
  // The palette repeats after seven entries, so 7 gives the first colour again and 8 the second; a
  // negative index still yields a colour.
  EXPECT_EQ(colour(7), "#176b87");
  EXPECT_EQ(colour(8), "#bd3f32");
  EXPECT_EQ(colour(-1), "#a33f73");
  // The fraction is cut off, not rounded: 200 / 3 gives 66. A total of zero gives 0 instead of a
  // division by zero.
  EXPECT_EQ(percent<std::int64_t>(2, 3), 66);
  EXPECT_EQ(percent<std::int64_t>(3, 0), 0);
  const std::vector<RingStudyRow> rows{run("A", "m", 0, 1, true), run("B", "m", 0, 1, true), run("A", "m", 0, 1, true),
                                       run("C", "m", 0, 1, true)};
  // The repeated A row takes no index of its own, which is why C is 2 and not 3. An unknown series
  // gets 0, the same index as the first one.
  EXPECT_EQ(seriesIndex(rows, "A / m"), 0);
  EXPECT_EQ(seriesIndex(rows, "B / m"), 1);
  EXPECT_EQ(seriesIndex(rows, "C / m"), 2);
  EXPECT_EQ(seriesIndex(rows, "D / m"), 0);
  EXPECT_EQ(studySeries(run("", "", 0, 0, false)), " / ");
  EXPECT_EQ(fallback("none declared", ""), "none declared");
  // Only an empty string is replaced; a lone space counts as a value.
  EXPECT_EQ(fallback("none declared", " "), " ");
  EXPECT_EQ(indexOf(std::string("b"), std::vector<std::string>{"a", "b", "b"}), 1);
}

TEST(RingHtmlText, EscapingAndPolicies) {
  // The apostrophe stays as it is, so escaped text fits inside double-quoted attributes but not
  // single-quoted ones.
  EXPECT_EQ(html("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  // Existing entities are not recognised, so text must be escaped exactly once; a second pass
  // would show the entity itself to the reader.
  EXPECT_EQ(html("&amp;"), "&amp;amp;");
  EXPECT_EQ(html(""), "");
  EXPECT_EQ(html("plain\ntext"), "plain\ntext");
  const std::string head = "<section class=\"policies\"><h2>Header policy snapshots</h2>";
  EXPECT_EQ(renderPolicies({}), head + "</section>");
  // Snapshots are printed in the order given and a repeated hash is not merged. The closing pre
  // tag in the text must come out escaped, or it would end the block early.
  EXPECT_EQ(renderPolicies({{"h/1", "line one\n</pre><b>x</b>"}, {"h/1", "again"}}),
            head + "<h3>h/1</h3><pre>line one\n&lt;/pre&gt;&lt;b&gt;x&lt;/b&gt;</pre><h3>h/1</h3><pre>again</pre>" +
                "</section>");
}

TEST(RingHtmlAxes, GridLinesAndLabels) {
  const auto& axes = axisLines();
  ASSERT_EQ(axes.size(), 6u);
  // The first entry holds both axis lines in one string; the five that follow each pair a grid
  // line with its label.
  EXPECT_EQ(axes[0], R"(<line x1="60" y1="25" x2="60" y2="250" stroke="#68736e"/>)"
                     R"(<line x1="60" y1="250" x2="870" y2="250" stroke="#68736e"/>)");
  // Each step of 25% moves up 56.25 units: 250, 193.75, 137.5, 81.25, 25. Labels sit 4 units lower
  // than their line.
  const char* ys[] = {"250.0", "193.8", "137.5", "81.2", "25.0"};
  const char* labelYs[] = {"254.0", "197.8", "141.5", "85.2", "29.0"};
  const char* labels[] = {"0%", "25%", "50%", "75%", "100%"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(axes[i + 1], std::string("<line x1=\"60\" y1=\"") + ys[i] + "\" x2=\"870\" y2=\"" + ys[i] +
                               "\" stroke=\"#e1e4e1\"/><text x=\"18.0\" y=\"" + labelYs[i] +
                               "\" font-family=\"system-ui\" font-size=\"12\" fill=\"#4c5752\">" + labels[i] + "</text>");
  const auto depth = lines(svgAxes({0, 1, 2, 3}, "Ring depth"));
  // Six shared axis entries, one title and four ticks make eleven lines.
  ASSERT_EQ(depth.size(), 11u);
  EXPECT_EQ(depth[6], svgText(450, 290, "Ring depth"));
  EXPECT_NE(depth[6].find("x=\"450.0\" y=\"290.0\""), std::string_view::npos);
  const char* xs[] = {"60.0", "330.0", "600.0", "870.0"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(depth[7 + i], std::string("<text x=\"") + xs[i] + "\" y=\"270.0\" font-family=\"system-ui\" "
                            "font-size=\"12\" fill=\"#4c5752\">" + std::to_string(i) + "</text>");
  // Without ticks only the six axis entries and the title remain.
  EXPECT_EQ(lines(svgAxes({}, "t")).size(), 7u);
  EXPECT_NE(svgAxes({5}, "t").find("<text x=\"465.0\" y=\"270.0\""), std::string::npos);
  EXPECT_NE(svgAxes({}, "a<b & \"c\"").find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos);
  const std::string cost = svgCostAxes(1);
  const auto costLines = lines(cost);
  // Six axis entries and the title are followed by just two ticks, 0 and the given maximum.
  ASSERT_EQ(costLines.size(), 9u);
  EXPECT_TRUE(cost.ends_with(">1</text>\n"));
  EXPECT_NE(costLines[7].find(">0</text>"), std::string_view::npos);
  EXPECT_EQ(svgOpen, R"(<svg viewBox="0 0 900 300" role="img" xmlns="http://www.w3.org/2000/svg">)");
}

// Bounds are the 95% Wilson score interval in whole percent, rounded to the nearest. For 5 of 10
// it runs from 23.66 to 76.34, giving 24 and 76. With no samples the interval is the full 0 to
// 100, and impossible counts such as 9 of 3 make the term under the square root negative, so they
// get the full range too.
TEST(RingHtmlSuccess, WilsonIntervals) {
  struct Case {
    std::int64_t passes, samples, lower, upper;
  };
  for (const auto& c : std::vector<Case>{{0, 1, 0, 79},   {1, 1, 21, 100}, {1, 2, 9, 91},    {2, 3, 21, 94},
                                         {0, 10, 0, 28},  {5, 10, 24, 76}, {8, 10, 49, 94},  {10, 10, 72, 100},
                                         {80, 100, 71, 87}, {216, 375, 53, 62}, {0, 0, 0, 100},
                                         // counts a hand-edited ledger may hold: no finite bound
                                         {-5, 3, 0, 100}, {9, 3, 0, 100}})
    EXPECT_EQ(wilson(c.passes, c.samples), std::make_pair(c.lower, c.upper)) << c.passes << "/" << c.samples;
}

// Rows are grouped by series and selected x value, and points stay in the order of their first
// row. The first and last rows share A at depth 2, giving two samples with one pass, while A at
// depth 1 is a point of its own. Policy names that differ only in case are not merged.
TEST(RingHtmlSuccess, PointsKeepFirstOccurrence) {
  const auto points = successPoints([](const RingStudyRow& r) { return r.ringRowDepth; },
                                    {run("A", "m", 2, 1, true), run("B", "m", 1, 1, false),
                                     run("A", "m", 1, 1, true), run("A", "m", 2, 1, false)});
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(std::tie(points[0].pointSeries, points[0].pointX, points[0].pointSamples, points[0].pointPasses),
            std::make_tuple(std::string("A / m"), 2, 2, 1));
  EXPECT_EQ(points[1].pointSeries, "B / m");
  EXPECT_EQ(points[2].pointX, 1);
  EXPECT_TRUE(successPoints([](const RingStudyRow& r) { return r.ringRowDepth; }, {}).empty());
  EXPECT_EQ(successPoints([](const RingStudyRow& r) { return r.ringRowDepth; },
                          {run("A", "m", 1, 1, true), run("a", "m", 1, 1, true)})
                .size(),
            2u);
}

TEST(RingHtmlSuccess, ChartText) {
  const RowSelector byDepth = [](const RingStudyRow& r) { return r.ringRowDepth; };
  std::vector<RingStudyRow> half;
  // Five passes in ten put the point at 250 - 50 * 2.25 = 137.5. The Wilson bounds 24 and 76 put
  // the bar's ends at 196 and 79, and the label is shifted by 7 units right and up.
  for (int i = 0; i < 10; ++i) half.push_back(run("p", "m", 2, 1, i < 5));
  const auto chart = renderSuccessSvg(byDepth, "Ring depth", half);
  EXPECT_NE(chart.find("points=\"465.0,137.5\"/>\n"
                       "<line x1=\"465.0\" y1=\"196.0\" x2=\"465.0\" y2=\"79.0\" stroke=\"#176b87\"/>\n"
                       "<circle cx=\"465.0\" cy=\"137.5\" r=\"4\" fill=\"#176b87\"/>\n"
                       "<text x=\"472.0\" y=\"130.5\" font-family=\"system-ui\" font-size=\"12\" "
                       "fill=\"#4c5752\">50% n=10</text>\n</svg>\n"),
            std::string::npos)
      << chart;
  // The axes text already ends in a line feed and joining adds another, which leaves one blank
  // line between axes and data.
  EXPECT_EQ(occurrences(chart, "\n\n"), 1u);

  const auto twoOfThree = renderSuccessPoint({1}, "#000", {"s", 1, 3, 2});
  // The point is drawn from the truncated percentage, 250 - 66 * 2.25 = 101.5, so it agrees with
  // the label and not with the exact ratio.
  EXPECT_NE(twoOfThree[1].find("cy=\"101.5\""), std::string::npos);
  EXPECT_NE(twoOfThree[2].find(">66% n=3<"), std::string::npos);
  const auto none = renderSuccessPoint({1}, "#000", {"s", 1, 0, 0});
  // With no samples the bar spans the whole plot, while the point and label show 0%.
  EXPECT_NE(none[0].find("y1=\"250.0\" x2=\"465.0\" y2=\"25.0\""), std::string::npos) << none[0];
  EXPECT_NE(none[1].find("cy=\"250.0\""), std::string::npos);
  EXPECT_NE(none[2].find(">0% n=0<"), std::string::npos);

  EXPECT_EQ(renderSuccessSvg(byDepth, "Ring depth", {}), svgOpen + "\n" + svgAxes({}, "Ring depth") + "\n</svg>\n");

  // Series met as B, A: B takes the first colour; an eighth series takes it again.
  std::vector<RingStudyRow> many{run("B", "m", 1, 1, true), run("A", "m", 0, 1, true)};
  for (char c = 'C'; c <= 'H'; ++c) many.push_back(run(std::string(1, c), "m", 1, 1, true));
  const auto eight = renderSuccessSvg(byDepth, "Ring depth", many);
  std::vector<std::string_view> polylines;
  for (const auto line : lines(eight))
    if (line.starts_with("<polyline")) polylines.push_back(line);
  ASSERT_EQ(polylines.size(), 8u);
  // Ticks are sorted while colours are not: B is met first and gets the first colour, yet its
  // depth 1 lies at the right edge because A's depth 0 comes before it.
  EXPECT_NE(polylines[0].find("stroke=\"#176b87\" stroke-width=\"2\" points=\"870.0,25.0\""), std::string_view::npos)
      << polylines[0];
  EXPECT_NE(polylines[1].find("stroke=\"#bd3f32\" stroke-width=\"2\" points=\"60.0,25.0\""), std::string_view::npos);
  EXPECT_NE(polylines[7].find("stroke=\"#176b87\""), std::string_view::npos);
  EXPECT_EQ(occurrences(eight, "\n\n"), 1u);
}

TEST(RingHtmlCost, Marks) {
  const auto chart = renderCostSvg({run("A", "m", 1, 3, true, 4, 90), run("B", "m", 2, 5, false, 8, 40),
                                    run("A", "m", 0, 1, false, 0, 0)});
  const auto l = lines(chart);
  // The opening tag, nine axis lines, a blank line, three marks and the closing tag add up to
  // fifteen.
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0], svgOpen);
  EXPECT_EQ(l[10], "");
  // Calls are scaled against the largest count in the rows: 4 of 8 gives 60 + 405 = 465, and score
  // 90 gives 250 - 202.5 = 47.5. Marks keep row order, and the third one returns to A's colour.
  EXPECT_EQ(l[11], R"(<circle cx="465.0" cy="47.5" r="5" fill="#176b87"/><text x="472.0" y="41.5" font-size="11">d1/i3</text>)");
  EXPECT_EQ(l[12], R"(<circle cx="870.0" cy="160.0" r="5" fill="#bd3f32"/><text x="877.0" y="154.0" font-size="11">d2/i5</text>)");
  EXPECT_EQ(l[13], R"(<circle cx="60.0" cy="250.0" r="5" fill="#176b87"/><text x="67.0" y="244.0" font-size="11">d0/i1</text>)");
  EXPECT_EQ(l[14], "</svg>");
  EXPECT_NE(chart.find(">8</text>\n\n"), std::string::npos);

  struct Case {
    std::vector<RingStudyRow> rows;
    std::string mark;
  };
  // Values outside the plot are not clamped: score 120 gives 250 - 270 = -20, and -2 calls against
  // a maximum of 8 give 60 - 202.5 = -142.5. Clamping them would hide odd ledger rows at the edge
  // of the chart.
  for (const auto& c : std::vector<Case>{
           {{run("A", "m", 0, 1, true, 0, 120)}, "cx=\"60.0\" cy=\"-20.0\""},
           {{run("A", "m", 0, 1, true, 0, -10)}, "cy=\"272.5\""},
           {{run("A", "m", 0, 1, true, -2, 0), run("A", "m", 0, 1, true, 8, 0)}, "cx=\"-142.5\""},
           {{run("A", "m", 0, 1, true, 5, 33), run("A", "m", 0, 1, true, 7, 0)},
            "cx=\"638.6\" cy=\"175.7\" r=\"5\" fill=\"#176b87\"/><text x=\"645.6\" y=\"169.7\""},
           {{run("A", "m", -1, 1, true, 0, 0)}, "x=\"67.0\" y=\"244.0\" font-size=\"11\">d-1/i1<"}}) {
    EXPECT_NE(renderCostSvg(c.rows).find(c.mark), std::string::npos) << c.mark << "\n" << renderCostSvg(c.rows);
  }
  const auto empty = renderCostSvg({});
  // Without rows the calls axis still ends at 1.
  EXPECT_EQ(empty, svgOpen + "\n" + svgCostAxes(1) + "\n</svg>\n");
}

TEST(RingHtmlLegend, OneSwatchPerSeries) {
  EXPECT_EQ(renderLegend({}), "<div class=\"legend\"></div>");
  // Both m<1> rows of p share one swatch despite different depth and outcome; P differs in case
  // and gets the next colour. Names are escaped here as well.
  EXPECT_EQ(renderLegend({run("p", "m<1>", 0, 1, true), run("p", "m<1>", 3, 9, false), run("P", "m<1>", 0, 1, true)}),
            "<div class=\"legend\"><span><i class=\"swatch\" style=\"background:#176b87\"></i>p / m&lt;1&gt;</span>"
            "<span><i class=\"swatch\" style=\"background:#bd3f32\"></i>P / m&lt;1&gt;</span></div>");
}

}  // namespace
}  // namespace frobbits::academy::ring_html
