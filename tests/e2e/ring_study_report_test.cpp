// `ring-study-report` end to end: the four report files under "reports", the policy snapshots it
// takes and shows, and the written page in a real browser.
#include <gtest/gtest.h>

#include "text_counts.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "browser.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/ring_report.hpp"
#include "frobbits/academy/ring_report/html.hpp"
#include "frobbits/academy/ring_study.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

namespace academy = frobbits::academy;

const char* const kFiles[] = {"ring-study-observations.csv", "ring-study-summary.csv", "ring-study-targets.csv",
                              "ring-study-report.html"};

using corvane::testing::occurrences;

// The command under test runs as a program, while rows and policies are prepared or looked up in
// this process inside an `InWorld` scope. Both sides meet in the files under .frobbits-evaluation.
class RingStudyReport : public ::testing::Test {
 protected:
  void SetUp() override { world_.writeConfig({{"runtime", "resolver"}}); }
  RunResult report(std::vector<std::string> extra = {}) const {
    // The command word has to stand before the caller's arguments.
    extra.insert(extra.begin(), "ring-study-report");
    return world_.run("corvane-agent", extra);
  }
  std::string page() const { return world_.read(".frobbits-evaluation/reports/ring-study-report.html"); }
  // Adds one ledger row with iteration maximum 2, repetition 1 and 3 provider calls; the score
  // follows the verdict, 90 for a pass and 10 for a failure. A failed assertion in here leaves
  // this helper only, and the calling test goes on.
  void record(const std::string& target, std::int64_t depth, bool passed, const std::string& policy = "policy-v2-1") const {
    InWorld in(world_);
    ASSERT_TRUE(academy::recordRingStudyRow({"s1", "wrench", target, policy, depth, 2, 1, 3, 1, passed ? 90 : 10, passed,
                                             "soft-assessed", "e", ""})
                    .ok());
  }
  World world_;
};

// Uses a bare World rather than the fixture, whose SetUp would write the configuration.
TEST(RingStudyReportCommand, WithoutConfigurationNothingIsWritten) {
  World bare;
  const auto r = bare.run("corvane-agent", {"ring-study-report"});
  EXPECT_EQ(r.out,
            "ring-study-report: ledger unavailable\nerror: frobbit.config not found near executable or working "
            "directory\n");
  EXPECT_TRUE(r.written.empty());
}

TEST_F(RingStudyReport, AFreshWorldGetsFourFilesAndTheSeedAgentsSnapshots) {
  const auto r = report();
  const std::string root = (world_.root() / ".frobbits-evaluation").string();
  const auto lines = lineFeedLines(r.out);
  // Eight lines are indexed below: four of status and counts, then four paths.
  ASSERT_GE(lines.size(), 8u) << r.out << r.err;
  EXPECT_EQ(lines[0], "ring-study-report: generated");
  EXPECT_EQ(lines[1], "observations: 0");
  EXPECT_EQ(lines[2], "configurations: 0");
  EXPECT_EQ(lines[3], "catalogued-targets: 51");
  const char* labels[] = {"raw-csv: ", "summary-csv: ", "targets-csv: ", "html: "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(lines[4 + i].starts_with(labels[i])) << lines[4 + i];
    EXPECT_TRUE(lines[4 + i].ends_with(std::string("/.frobbits-evaluation/reports/") + kFiles[i])) << lines[4 + i];
  }
  EXPECT_EQ(world_.read(".frobbits-evaluation/reports/ring-study-observations.csv"),
            "study,agent,target,policy_hash,depth,iteration_max,repetition,provider_calls,assessor_calls,score,passed,"
            "assessment_mode,evidence_hash,stamp\n");
  EXPECT_EQ(lineFeedLines(world_.read(".frobbits-evaluation/reports/ring-study-summary.csv")).size(), 1u);
  // One heading line and the 51 catalogued targets; the summary above has its heading alone, as
  // nothing was observed.
  EXPECT_EQ(lineFeedLines(world_.read(".frobbits-evaluation/reports/ring-study-targets.csv")).size(), 52u);
  InWorld in(world_);
  const auto agents = frobbits::workboard::agentsIO().value();
  // An empty roster would let the loop below pass without checking anything.
  ASSERT_FALSE(agents.empty());
  for (const auto& agent : agents) {
    // The hash is computed afresh here and must match both the snapshot's file name and its
    // heading on the page.
    const std::string hash = frobbits::workboard::agentPolicyHash(agent);
    EXPECT_TRUE(world_.pathExists(".frobbits-evaluation/ring-policies/" + academy::policySnapshotFileName(hash)));
    EXPECT_NE(page().find("<h3>" + hash + "</h3>"), std::string::npos) << hash;
  }
  // The second run must leave the four files byte for byte as they were, although the snapshots
  // now exist already. Its extra words change nothing in the output either.
  std::vector<std::string> before;
  for (const char* f : kFiles) before.push_back(world_.read(std::string(".frobbits-evaluation/reports/") + f));
  EXPECT_EQ(report({"extra", "words"}).out, r.out);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(world_.read(std::string(".frobbits-evaluation/reports/") + kFiles[i]), before[i]) << kFiles[i];
}

TEST_F(RingStudyReport, SnapshotsAreShownUnderTheHashTheyWereRecordedWith) {
  const std::string dir = ".frobbits-evaluation/ring-policies/";
  // Four names around the .txt rule. The upper-case extension, the .bak file and the folder called
  // d.txt must be passed over, while a.b.txt counts and loses its last extension only. Each
  // content is a distinct word, so a search of the page tells which were read.
  world_.write(dir + "x.TXT", "upper\n");
  world_.write(dir + "x.txt.bak", "backup\n");
  world_.write(dir + "a.b.txt", "dotted\n");
  world_.write(dir + "d.txt/inner", "folder\n");
  // Declared outside the scope because the page is checked against it after the report has run.
  std::string studyHash;
  {
    InWorld in(world_);
    const auto agent = frobbits::workboard::agentsIO().value().front();
    // The suffix holds characters that HTML must escape. The page has to show this exact hash,
    // escaped, as its heading.
    studyHash = academy::studyPolicyHash(agent) + " <&>";
    ASSERT_TRUE(academy::recordRingPolicy(studyHash, agent.operatorName, "study text").ok());
    // A stored snapshot of other content under a current agent's hash stays as it is.
    world_.write(dir + academy::policySnapshotFileName(frobbits::workboard::agentPolicyHash(agent)), "hand edited\n");
  }
  const auto r = report();
  ASSERT_TRUE(r.out.starts_with("ring-study-report: generated\n")) << r.out << r.err;
  const std::string p = page();
  EXPECT_EQ(p.find("upper"), std::string::npos);
  EXPECT_EQ(p.find("backup"), std::string::npos);
  EXPECT_EQ(p.find("folder"), std::string::npos);
  // A file without a recorded hash is listed under its name, with its whole text as the policy.
  EXPECT_NE(p.find("<h3>a.b</h3><pre>dotted\n</pre>"), std::string::npos);
  EXPECT_NE(p.find("<h3>" + academy::ring_html::html(studyHash) + "</h3>"), std::string::npos);
  // The report neither overwrites the differing snapshot nor fails over it, and shows the text
  // that is stored.
  EXPECT_NE(p.find("<pre>hand edited\n</pre>"), std::string::npos);
}

TEST_F(RingStudyReport, TheWrittenPageRendersInABrowser) {
  const auto browser = findChromium();
  if (!browser) GTEST_SKIP() << "chromium is not installed: the report page is not checked in a browser";
  // Gives depths 0, 1, 2 twice, passing on even i, with the first three rows under one policy and
  // the last three under the other: six different configurations. The row after the loop adds a
  // second target and makes seven.
  for (int i = 0; i < 6; ++i) record("code-hs-001", i % 3, i % 2 == 0, i < 3 ? "policy-v2-1" : "policy-v2-2");
  record("hand<made>&", 0, true);
  const auto r = report();
  ASSERT_TRUE(r.out.starts_with("ring-study-report: generated\nobservations: 7\nconfigurations: 7\n")) << r.out;
  const auto file = world_.root() / ".frobbits-evaluation/reports/ring-study-report.html";
  const std::string dom = runChromium(*browser, world_.root() / "profile", {"--dump-dom"}, "file://" + file.string());
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  // One section per target, each with three charts, hence six. The swatches follow the policies of
  // a target: two for the first and one for the second make three.
  EXPECT_EQ(occurrences(dom, "<section class=\"study\">"), 2u) << dom.substr(0, 2000);
  EXPECT_EQ(occurrences(dom, "<svg "), 6u);
  EXPECT_EQ(occurrences(dom, "<span><i class=\"swatch\""), 3u);
  EXPECT_NE(dom.find("<h2>hand&lt;made&gt;&amp;</h2>"), std::string::npos);
  const auto catalogue = dom.find("<section class=\"catalog\">");
  ASSERT_NE(catalogue, std::string::npos);
  // Cuts the catalogue section out first, so that rows of the other tables are not counted.
  EXPECT_EQ(occurrences(dom.substr(catalogue, dom.find("</section>", catalogue) - catalogue), "<tr><td>"), 51u);
  EXPECT_NE(dom.find("<section class=\"policies\">"), std::string::npos);
  EXPECT_EQ(occurrences(dom, "<td class=\"num\">"), 7u * 7u);

  // Every chart of the page, alone, is a well-formed SVG document.
  const std::string text = page();
  int charts = 0;
  // Restarting one character past each match finds the next chart instead of the same one.
  for (auto at = text.find("<svg "); at != std::string::npos; at = text.find("<svg ", at + 1)) {
    // The 6 is the length of the closing tag, which must be part of the cut for the chart to be a
    // complete document.
    const auto end = text.find("</svg>", at) + 6;
    const auto svg = world_.root() / ("chart-" + std::to_string(charts++) + ".svg");
    ASSERT_TRUE(files::writeFileAtomic(svg, text.substr(at, end - at)).ok());
    const std::string alone = runChromium(*browser, world_.root() / "profile", {"--dump-dom"}, "file://" + svg.string());
    EXPECT_EQ(alone.find("parsererror"), std::string::npos) << svg;
    // Holds even for the second target, whose charts are drawn from a single row.
    EXPECT_NE(alone.find("<circle"), std::string::npos) << svg;
  }
  EXPECT_EQ(charts, 6);

  const auto shot = world_.root() / "page.png";
  // The result of the run is not looked at; a screenshot that was not written fails at the read
  // below.
  runChromium(*browser, world_.root() / "profile", {"--screenshot=" + shot.string(), "--window-size=1200,2400",
                                                    "--hide-scrollbars"},
              "file://" + file.string());
  const auto png = files::readFile(shot);
  ASSERT_TRUE(png.ok()) << png.error();
  const Pixels pixels = decodePng(png.value());
  std::size_t blue = 0;
  for (std::uint32_t y = 0; y < pixels.height; ++y)
    for (std::uint32_t x = 0; x < pixels.width; ++x) blue += pixels.at(x, y) == 0x176b87;
  EXPECT_GT(blue, 100u);  // far more than the legend's swatch: the chart marks
}

}  // namespace
}  // namespace corvane::e2e
