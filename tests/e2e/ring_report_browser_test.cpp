// The report page's charts in a real browser: each chart alone is a well-formed SVG document,
// and a page holding the legend and the charts paints the series colours inside the first one.
#include <gtest/gtest.h>

#include "text_counts.hpp"

#include "corvane/core/files.hpp"
#include "browser.hpp"
#include "frobbits/academy/ring_report/html.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

namespace rh = frobbits::academy::ring_html;
using frobbits::academy::RingStudyRow;

// Builds 3 policies x 3 depths x 3 repetitions = 27 rows. For s=1, depth=2, rep=3 the iteration
// maximum is 8, the provider calls are 12, the score is (90+14+11) % 101 = 14, and the run passes
// because 3 <= (2+1) % 4. The pass limit runs from 0 to 3, so the groups range from no passes to
// all three. Some policy and mode names hold <, > and & so that the charts have to escape them.
std::vector<RingStudyRow> fixtureRows() {
  std::vector<RingStudyRow> rows;
  const char* policies[] = {"policy-v2-1/retrieval:<on> & ranked", "policy-v2-2", "policy-v2-3"};
  const char* modes[] = {"soft-assessed", "structured-signals", "compile<confirmed>&"};
  for (int s = 0; s < 3; ++s)
    for (int depth = 0; depth < 3; ++depth)
      for (int rep = 1; rep <= 3; ++rep)
        rows.push_back({"s", "a", "code-hs-001", policies[s], depth, 2 + depth * 3, rep, depth * 4 + rep + s, 1,
                        (rep * 30 + depth * 7 + s * 11) % 101, rep <= (depth + s) % 4, modes[s], "e", "t"});
  return rows;
}

using corvane::testing::occurrences;

class RingReportBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = findChromium();
    // Skipping in SetUp also keeps the test body from running, so `browser_` is never used empty.
    if (!found) GTEST_SKIP() << "chromium is not installed: the report page is not checked in a browser";
    browser_ = *found;
  }
  std::string browser_;
  World world_;
};

TEST_F(RingReportBrowser, EachChartIsAWellFormedSvgDocument) {
  const auto rows = fixtureRows();
  const struct {
    const char* name;
    std::string svg;
    // Success charts have one line per policy and one point per policy and x value: 3 lines and 3
    // x 3 = 9 circles. The cost chart has no lines and 27 circles, as many as there are rows.
    std::size_t polylines, circles;
  } charts[] = {
      {"depth", rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowDepth; }, "Ring <depth> & more", rows), 3,
       9},
      {"iterations",
       rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowIterationMax; }, "Iteration maximum", rows), 3,
       9},
      {"cost", rh::renderCostSvg(rows), 0, 27},
  };
  for (const auto& chart : charts) {
    // The .svg extension makes the browser parse the file as XML, where an unescaped & or < in a
    // label shows up as a parsererror element. Inside an HTML page the same mistake would be
    // tolerated.
    const auto file = world_.root() / (std::string(chart.name) + ".svg");
    ASSERT_TRUE(files::writeFileAtomic(file, chart.svg).ok());
    const std::string dom = runChromium(browser_, world_.root() / "profile", {"--dump-dom"}, "file://" + file.string());
    SCOPED_TRACE(chart.name);
    EXPECT_EQ(dom.find("parsererror"), std::string::npos) << dom;
    EXPECT_EQ(occurrences(dom, "<polyline"), chart.polylines) << dom;
    EXPECT_EQ(occurrences(dom, "<circle"), chart.circles) << dom;
    EXPECT_GE(occurrences(dom, "<text"), 9u) << dom;
  }
  // Looks at the generated text itself, not at the browser's dump, to see the escaping as written.
  EXPECT_NE(charts[0].svg.find("Ring &lt;depth&gt; &amp; more"), std::string::npos);
}

TEST_F(RingReportBrowser, ThePagePaintsTheFirstSeriesColourInsideTheFirstChart) {
  const auto rows = fixtureRows();
  // With no margin and fixed 900 x 300 blocks, the first chart fills the top left of the page. The
  // legend comes last, so its swatches cannot supply the colours counted below.
  const std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"><style>body{margin:0}svg{display:block;width:900px;"
      "height:300px}.swatch{display:inline-block;width:12px;height:12px}</style></head><body>\n" +
      rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowDepth; }, "Ring depth", rows) +
      rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowIterationMax; }, "Iteration maximum", rows) +
      rh::renderCostSvg(rows) + rh::renderLegend(rows) + "\n</body></html>\n";
  const auto file = world_.root() / "page.html";
  ASSERT_TRUE(files::writeFileAtomic(file, page).ok());
  const auto shot = world_.root() / "page.png";
  // The window is as wide as a chart, and hidden scrollbars keep that width whole.
  runChromium(browser_, world_.root() / "profile",
              {"--screenshot=" + shot.string(), "--window-size=900,1000", "--hide-scrollbars"}, "file://" + file.string());
  const auto png = files::readFile(shot);
  ASSERT_TRUE(png.ok()) << png.error();
  const Pixels pixels = decodePng(png.value());
  // The loop reads up to pixel (899, 299), so a smaller picture has to stop the test here.
  ASSERT_GE(pixels.width, 900u);
  ASSERT_GE(pixels.height, 300u);
  std::size_t first = 0, second = 0;
  for (std::uint32_t y = 0; y < 300; ++y)
    for (std::uint32_t x = 0; x < 900; ++x) {
      // Adds 1 for an exact colour match and 0 otherwise; blended edge pixels do not count.
      first += pixels.at(x, y) == 0x176b87;
      second += pixels.at(x, y) == 0xbd3f32;
    }
  EXPECT_GT(first, 20u);
  EXPECT_GT(second, 20u);
}

}  // namespace
}  // namespace corvane::e2e
