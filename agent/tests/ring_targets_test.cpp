/*
 * Checks the catalogue of ring targets, the content hash of its entries, the CSV file written from
 * it, and the grouping and CSV output of study observations. Catalogue texts are compared with the
 * drills, seeds and challenges they are built from. CSV output is compared both as literal text
 * and by parsing it back with the small reader below, which is independent of the writer under
 * test. The tests read the one shared catalogue and do not change it.
 */
#include "frobbits/academy/ring_targets.hpp"

#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "frobbits/academy/ring_report.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/eval.hpp"

namespace frobbits::academy {
namespace {

// An RFC 4180 reader: rows of fields, quoted fields may hold commas, doubled quotes and line ends.
std::vector<std::vector<std::string>> readCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  // True between an opening quote and its closing one. While it is set, commas and line feeds are
  // data and do not end a field or row.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or the first quote of a pair
      // would end the field. One quote is stored and the second is skipped, so "say ""hi""" reads
      // as say "hi".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // collected. The row is cleared below for the same reason.
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else {
      // A carriage return outside quotes also lands here and stays in the field, because a line
      // feed alone ends a row.
      field += c;
    }
  }
  // Rows are stored when their line feed is met, so a last line without one would be missing from
  // the result. The check reports that without stopping the caller.
  EXPECT_TRUE(field.empty() && row.empty()) << "text does not end with a line end";
  return rows;
}

std::string lines(const std::vector<std::string>& texts) { return corvane::joinLines(texts); }
// Builds the expected text of a list column: items separated by a semicolon and a blank, with
// nothing for an empty list.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "; " : "") + items[i];
  return out;
}
// A CSV cell as the targets file stores a text: line feeds as blanks, carriage returns dropped.
std::string cell(std::string text) {
  // A CR LF pair becomes a single blank, while a lone carriage return joins its neighbours:
  // "three\rfour" gives "threefour".
  std::string out;
  for (const char c : text)
    if (c == '\n') out += ' ';
    else if (c != '\r') out += c;
  return out;
}

TEST(RingTargets, TheCatalogueInOrder) {
  const auto& all = ringTargets();
  // The positions below mark where groups start and end: drills fill 0 to 23, seeds start at 24
  // and code challenges at 30. Adding an entry shifts the positions after it and changes the
  // total.
  ASSERT_EQ(all.size(), 51u);
  EXPECT_EQ(all[0].ringTargetId, "drill-hs-101");
  EXPECT_EQ(all[23].ringTargetId, "drill-hs-701");
  EXPECT_EQ(all[24].ringTargetId, "seed-1");
  EXPECT_EQ(all[30].ringTargetId, "code-hs-001");
  EXPECT_EQ(all[45].ringTargetId, "assist-hs-001");
  EXPECT_EQ(all[50].ringTargetId, "retrieval-code-003");
  // Repeated calls must return the same object, since other tests here index a fresh call and
  // expect the entries to match.
  EXPECT_EQ(&ringTargets(), &all);

  struct Telling {
    const char* id;
    const char* family;
    const char* language;
    const char* tier;
    std::int64_t files, faults;
    const char* cluster;
  };
  // Drills take their cluster from the stage and count one file and one fault. Seeds and
  // challenges take it from the family, with the slash turned into a dash, and count zero for
  // both.
  for (const auto& t : std::vector<Telling>{
           {"drill-hs-101", "compiler/missing import", "Haskell", "stage-1", 1, 1, "compiler-stage-1"},
           {"drill-hs-701", "compiler/newtype API boundary", "Haskell", "stage-7", 1, 1, "compiler-stage-7"},
           {"seed-2", "seed/arithmetic-coalescence", "general reasoning", "seed-level-2", 0, 0,
            "seed-arithmetic-coalescence"},
           {"code-hs-001", "challenge/coding", "Haskell", "challenge-band-2", 0, 0, "challenge-coding"},
           {"assist-hs-003", "challenge/compiler-assistant", "Haskell", "challenge-band-5", 0, 0,
            "challenge-compiler-assistant"},
           {"retrieval-code-001", "challenge/intelligence-retrieval", "Haskell codebase retrieval", "challenge-band-2",
            0, 0, "challenge-intelligence-retrieval"}}) {
    const auto e = lookupRingTarget(t.id);
    ASSERT_TRUE(e) << t.id;
    EXPECT_EQ(std::tie(e->ringTargetFamily, e->ringTargetLanguage, e->ringTargetDeclaredTier, e->ringTargetSourceFiles,
                       e->ringTargetFaults, e->ringTargetSimilarityCluster),
              std::make_tuple(std::string(t.family), std::string(t.language), std::string(t.tier), t.files, t.faults,
                              std::string(t.cluster)))
        << t.id;
  }
  // Lookup is exact: a capital letter or a trailing blank is enough to miss.
  for (const char* missing : {"seed-7", "Seed-1", "drill-hs-101 ", ""}) EXPECT_FALSE(lookupRingTarget(missing)) << missing;
  EXPECT_EQ(lookupRingTarget("seed-6")->ringTargetFamily, "seed/batch-orchestration");
}

TEST(RingTargets, ContentHashesCoverTheTenTexts) {
  // The joined text puts a line feed after each of the ten parts, and the list part "a\nb\n"
  // brings its own two. That makes 10 letters and 12 line feeds, 22 bytes whose values add up to
  // 1214, the two numbers in the hash.
  EXPECT_EQ(makeTarget("t", "f", "l", "s", "basis", "x", 3, 4, "i", "o", {"a", "b"}, {}, "z", "cluster")
                .ringTargetContentHash,
            "1214-22");
  // Tier basis, file count, fault count and cluster differ from the call above, yet the hash stays
  // the same, so these four are outside it.
  EXPECT_EQ(makeTarget("t", "f", "l", "s", "other", "x", 0, 0, "i", "o", {"a", "b"}, {}, "z", "other")
                .ringTargetContentHash,
            "1214-22");
  for (const auto& t : ringTargets()) {
    // The order of the parts matters for the comparison with the stored hash. Both lists are
    // joined on their own first, so an empty list still adds an empty line.
    const std::string text = lines({t.ringTargetId, t.ringTargetFamily, t.ringTargetLanguage, t.ringTargetDeclaredTier,
                                    t.ringTargetTitle, t.ringTargetInput, t.ringTargetRequestedOutcome,
                                    lines(t.ringTargetExpected), lines(t.ringTargetForbidden), t.ringTargetAssessor});
    EXPECT_EQ(t.ringTargetContentHash, transcriptHash(text)) << t.ringTargetId;
    if (t.ringTargetId.starts_with("code-") || t.ringTargetId.starts_with("assist-") ||
        t.ringTargetId.starts_with("retrieval-")) {
      EXPECT_TRUE(t.ringTargetForbidden.empty());
      // With nothing forbidden, three line feeds meet before the assessor: one from the last
      // expected item, one closing the expected block and one closing the empty forbidden block.
      EXPECT_NE(text.find("\n\n\n" + t.ringTargetAssessor + "\n"), std::string::npos) << t.ringTargetId;
    }
  }
  const auto& drill = drills::compileDrills().front();
  EXPECT_EQ(ringTargets()[0].ringTargetInput,
            "Compiler error:\n" + drill.drillError + "\n\nSource:\n" + drill.drillBrokenCode + "\n");
  const auto seed = *lookupRingTarget("seed-1");
  // Expected signals come first and coalescence signals after them, which is why the front and
  // back are compared with different lists.
  EXPECT_EQ(seed.ringTargetExpected.size(), 6u);
  EXPECT_EQ(seed.ringTargetExpected.front(), catalog::seedLevel2().front().scenarioExpectedSignals.front());
  EXPECT_EQ(seed.ringTargetExpected.back(), catalog::seedLevel2().front().scenarioCoalescenceSignals.back());

  // A changed copy reaches cases the catalogue may not hold. Empty scoring leaves the assessor
  // prefix with nothing after it, and a track with a suffix still gets the retrieval language.
  Challenge bare = allChallenges().front();
  bare.challengeScoring.clear();
  bare.challengeTrack = "intelligence-retrieval-2";
  const auto target = challengeTarget(bare);
  EXPECT_EQ(target.ringTargetAssessor, "independent quality-rubric assessor: ");
  EXPECT_EQ(target.ringTargetLanguage, "Haskell codebase retrieval");
  EXPECT_EQ(target.ringTargetInput, "stable-seed: " + bare.challengeStableSeed + "\n" + bare.challengePrompt + "\n");
  EXPECT_EQ(target.ringTargetRequestedOutcome, "Produce the requested bounded artifact within 8 worker turns.");
}

TEST(RingTargetsCsv, EveryFieldQuotedAndReadBack) {
  const std::string header =
      "target,family,language,declared_tier,tier_basis,title,source_files,faults,requested_outcome,"
      "expected_properties,forbidden_shortcuts,assessor,content_hash,similarity_cluster\n";
  EXPECT_EQ(renderRingTargetsCsv({}), header);
  const std::string text = renderRingTargetsCsv(ringTargets());
  EXPECT_TRUE(text.starts_with(header));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto rows = readCsv(text);
  // One header row plus the 51 targets, so row i belongs to target i - 1.
  ASSERT_EQ(rows.size(), 52u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& t = ringTargets()[i - 1];
    ASSERT_EQ(rows[i].size(), 14u) << t.ringTargetId;
    EXPECT_EQ(rows[i], (std::vector<std::string>{
                           cell(t.ringTargetId), cell(t.ringTargetFamily), cell(t.ringTargetLanguage),
                           cell(t.ringTargetDeclaredTier), cell(t.ringTargetTierBasis), cell(t.ringTargetTitle),
                           std::to_string(t.ringTargetSourceFiles), std::to_string(t.ringTargetFaults),
                           cell(t.ringTargetRequestedOutcome), cell(joined(t.ringTargetExpected)),
                           cell(joined(t.ringTargetForbidden)), cell(t.ringTargetAssessor), t.ringTargetContentHash,
                           t.ringTargetSimilarityCluster}));
  }
  // Splitting at line feeds finds whole records because this writer turns line feeds inside fields
  // into blanks. An unknown id gives an empty string, which makes the checks below fail.
  const auto line = [&](const std::string& id) {
    for (const auto l : corvane::lineFeedLines(text))
      if (l.starts_with("\"" + id + "\",")) return std::string(l);
    return std::string();
  };
  // The list ends in a quote character, so the cell closes with three: two for the escaped quote
  // and one for the end of the field.
  EXPECT_NE(line("drill-hs-202").find(",\"undefined; error \"\"\","), std::string::npos) << line("drill-hs-202");
  EXPECT_TRUE(line("drill-hs-101").starts_with(
      "\"drill-hs-101\",\"compiler/missing import\",\"Haskell\",\"stage-1\",\"authored academy stage; not "
      "empirically calibrated difficulty\",\"missing import\",\"1\",\"1\",\"Return a governed Haskell unified diff "
      "repairing the supplied compiler failure.\",\"import Data.List; sort\",\"hiding (\",\"live-provider evidence + "
      "governed-diff format + expected signals + anti-signals\",\""))
      << line("drill-hs-101");
  EXPECT_TRUE(line("drill-hs-101").ends_with(",\"compiler-stage-1\""));
  EXPECT_NE(line("code-hs-001").find(",\"0\",\"0\","), std::string::npos);
  EXPECT_NE(line("code-hs-001").find(",\"\",\"independent quality-rubric assessor: "), std::string::npos);
}

TEST(RingTargetsCsv, FieldQuoting) {
  struct Case {
    std::string text, always, whenNeeded;
  };
  // Always-quoting also flattens line ends. Quoting when needed keeps them and puts quotes around
  // the field, as it does for commas and quotes, while a tab needs none.
  for (const auto& c : std::vector<Case>{{"", "\"\"", ""},
                                         {"plain text", "\"plain text\"", "plain text"},
                                         {"a,b", "\"a,b\"", "\"a,b\""},
                                         {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
                                         {"one\r\ntwo\nthree\rfour", "\"one two threefour\"",
                                          "\"one\r\ntwo\nthree\rfour\""},
                                         {"tab\there", "\"tab\there\"", "tab\there"}}) {
    EXPECT_EQ(csvField(c.text), c.always) << c.text;
    EXPECT_EQ(csvField(c.text, CsvQuoting::WhenNeeded), c.whenNeeded) << c.text;
  }
}

// --- aggregation and the report's CSV ---

RingStudyRow obs(std::string target, std::int64_t depth, std::int64_t score, bool passed, std::int64_t calls,
                 std::string agent = "A", std::string mode = "soft-assessed", std::string policy = "p") {
  // The target comes first among the parameters, but the row stores the agent before it. Study,
  // iteration maximum 5, repetition 1 and assessor calls 1 are fixed, so the groups below differ
  // just in what the tests pass.
  return {"s", std::move(agent), std::move(target), std::move(policy), depth, 5, 1, calls, 1, score, passed,
          std::move(mode), "e", "t"};
}

TEST(RingAggregation, GroupsByTheFivePartKey) {
  EXPECT_TRUE(aggregateRingRows({}).empty());
  // The agent is not part of the key, so the row from B joins the two from A and the first row's
  // agent is kept. Scores 80 + 90 + 95 = 265 over 3 give 88, and calls 4 + 5 + 5 = 14 over 3 give
  // 4.
  const auto one = aggregateRingRows({obs("code-hs-001", 1, 80, true, 4), obs("seed-2", 1, 0, false, 0, "X"),
                                      obs("code-hs-001", 1, 90, true, 5, "B"), obs("code-hs-001", 1, 95, false, 5)});
  ASSERT_EQ(one.size(), 2u);
  const auto& a = one[0];
  EXPECT_EQ(std::tie(a.aggregateTarget, a.aggregateAgent, a.aggregateSamples, a.aggregatePasses, a.aggregateMeanScore,
                     a.aggregateMeanCalls, a.aggregateMeanAssessorCalls),
            std::make_tuple(std::string("code-hs-001"), std::string("A"), 3, 2, 88, 4, 1));
  EXPECT_EQ(aggregateRingRows({obs("x", 1, 0, false, 0, "B"), obs("x", 1, 0, false, 0, "A")})[0].aggregateAgent, "B");

  // Texts sort by code point and integers by value.
  const auto depths = aggregateRingRows({obs("x", 10, 0, false, 0), obs("x", 2, 0, false, 0)});
  ASSERT_EQ(depths.size(), 2u);
  EXPECT_EQ(depths[0].aggregateDepth, 2);
  // The input is in the reverse of the expected order, so keeping first appearance would fail.
  // "seed-10" precedes "seed-2" because '1' sorts before '2'.
  const auto targets = aggregateRingRows({obs("seed-2", 1, 0, false, 0), obs("seed-10", 1, 0, false, 0)});
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].aggregateTarget, "seed-10");
  const auto modes = aggregateRingRows(
      {obs("x", 1, 0, false, 0, "A", "structured-signals"), obs("x", 1, 0, false, 0, "A", "soft-assessed")});
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].aggregateAssessmentMode, "soft-assessed");
  const auto policies = aggregateRingRows({obs("x", 1, 0, false, 0, "A", "m", "q"), obs("x", 1, 0, false, 0, "A", "m", "p")});
  ASSERT_EQ(policies.size(), 2u);
  EXPECT_EQ(policies[0].aggregatePolicy, "p");
  // An empty group must give empty texts and zeros without reading a first row.
  const auto zero = aggregateGroup({});
  EXPECT_EQ(std::tie(zero.aggregateTarget, zero.aggregateSamples, zero.aggregateAssessmentMode),
            std::make_tuple(std::string(), 0, std::string()));
}

TEST(RingAggregation, Percentages) {
  struct Case {
    std::int64_t part, whole, percent;
  };
  // A whole of 0 gives 0 and avoids the division. Other results round down: 1 of 8 is 12.5 and
  // gives 12, and -1 of 3 gives -34.
  for (const auto& c : std::vector<Case>{{5, 0, 0}, {0, 4, 0}, {1, 8, 12}, {2, 3, 66}, {1, 3, 33}, {3, 3, 100},
                                         {-1, 3, -34}})
    EXPECT_EQ(percentage(c.part, c.whole), c.percent) << c.part << "/" << c.whole;
}

TEST(RingReportCsv, ObservationsAndSummaries) {
  const std::string rawHeader =
      "study,agent,target,policy_hash,depth,iteration_max,repetition,provider_calls,assessor_calls,score,passed,"
      "assessment_mode,evidence_hash,stamp\n";
  const std::string summaryHeader =
      "target,family,declared_tier,policy_hash,agent,assessment_mode,depth,iteration_max,samples,passes,"
      "success_percent,mean_score,mean_provider_calls,mean_assessor_calls\n";
  EXPECT_EQ(renderRawCsv({}), rawHeader);
  EXPECT_EQ(renderSummaryCsv({}), summaryHeader);

  // Rows are written in input order, not sorted: seed-2 stays ahead of code-hs-001.
  const auto raw = renderRawCsv({obs("seed-2", 0, -5, false, 3), obs("code-hs-001", 1, 80, true, 4)});
  EXPECT_EQ(raw, rawHeader + "s,A,seed-2,p,0,5,1,3,1,-5,False,soft-assessed,e,t\n" +
                     "s,A,code-hs-001,p,1,5,1,4,1,80,True,soft-assessed,e,t\n");

  // Family and tier are looked up from the target id, and an id outside the catalogue gives
  // "unknown" for both. The success column is computed on writing: 2 passes of 3 samples give 66.
  const std::vector<RingAggregate> aggregates{{"nowhere", "p", "A", 1, 2, 3, 2, 50, 4, 0, "m"},
                                              {"code-hs-001", "p", "A", 1, 2, 1, 1, 80, 4, 1, "soft-assessed"},
                                              aggregateGroup({})};
  EXPECT_EQ(renderSummaryCsv(aggregates), summaryHeader + "nowhere,unknown,unknown,p,A,m,1,2,3,2,66,50,4,0\n" +
                                              "code-hs-001,challenge/coding,challenge-band-2,p,A,soft-assessed,1,2,1,1,"
                                              "100,80,4,1\n" + ",unknown,unknown,,,,0,0,0,0,0,0,0,0\n");

  // These agents hold the characters that force quoting. Reading them back unchanged shows that,
  // unlike the targets file, the report keeps line feeds inside a field.
  for (const std::string agent : {"a,b", "say \"hi\"", "two\nlines"}) {
    const auto rows = readCsv(renderRawCsv({obs("x", 1, 0, false, 0, agent)}));
    ASSERT_EQ(rows.size(), 2u) << agent;
    ASSERT_EQ(rows[1].size(), 14u) << agent;
    EXPECT_EQ(rows[1][1], agent);
    RingAggregate g = aggregateGroup({obs("x", 1, 0, false, 0, agent)});
    const auto summary = readCsv(renderSummaryCsv({g}));
    ASSERT_EQ(summary.size(), 2u);
    ASSERT_EQ(summary[1].size(), 14u);
    EXPECT_EQ(summary[1][4], agent);
  }
}

}  // namespace
}  // namespace frobbits::academy
