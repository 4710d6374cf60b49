/*
 * Checks how the memory value types are read from text, shown as text and compared for equality.
 * The shown form follows Haskell's derived Show, with its record syntax, precedence and string
 * escapes, and the class name readers must take back what show writes. The text and equality tests
 * share the fixture sampleRef, whose expected text is written once and built into that of the
 * larger values.
 */
#include "ring/memory/types.hpp"

#include <gtest/gtest.h>

namespace ring {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

// A name is read by exact spelling once surrounding white space and balanced parentheses, even
// nested ones, are removed. Further text, an unmatched parenthesis, a module prefix or other case
// gives nullopt. Both readers see every text, which shows that a source name is not taken for a
// trust name or the reverse.
TEST(MemoryTypes, ClassNameReading) {
  struct Case {
    std::string text;
    std::optional<SourceClass> source;
    std::optional<TrustClass> trust;
  };
  const Case cases[] = {
      {"SourceRepository", SourceClass::SourceRepository, std::nullopt},
      {"\t SourceAcceleratePlan\n", SourceClass::SourceAcceleratePlan, std::nullopt},
      {"( SourceAcceleratePlan )", SourceClass::SourceAcceleratePlan, std::nullopt},
      {"((SourceAcceleratePlan))", SourceClass::SourceAcceleratePlan, std::nullopt},
      // No-break space and an ideographic space are white space too.
      {"\xC2\xA0SourceRepairSummary\xE3\x80\x80", SourceClass::SourceRepairSummary, std::nullopt},
      {"sourcerepository", std::nullopt, std::nullopt},
      {"SOURCEREPOSITORY", std::nullopt, std::nullopt},
      {"Repository", std::nullopt, std::nullopt},
      {"SourceRepository1", std::nullopt, std::nullopt},
      {"SourceRepository,", std::nullopt, std::nullopt},
      {"SourceRepository SourceRepository", std::nullopt, std::nullopt},
      {"Ring.Memory.Types.SourceRepository", std::nullopt, std::nullopt},
      {"(SourceRepository", std::nullopt, std::nullopt},
      {"SourceRepository)", std::nullopt, std::nullopt},
      {"((SourceRepository)", std::nullopt, std::nullopt},
      {"()", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"TrustLanded", std::nullopt, TrustClass::TrustLanded},
      {" (TrustSuperseded) ", std::nullopt, TrustClass::TrustSuperseded},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readSourceClass(c.text), c.source) << c.text;
    EXPECT_EQ(readTrustClass(c.text), c.trust) << c.text;
  }
}

TEST(MemoryTypes, EveryNameReadsBack) {
  // Walks the enumerators by number from 0, so their values must stay consecutive and the bound
  // must be the last one; an enumerator added after SourceRepairSummary is covered only once the
  // bound is moved.
  for (int i = 0; i <= static_cast<int>(SourceClass::SourceRepairSummary); ++i) {
    const auto v = static_cast<SourceClass>(i);
    EXPECT_EQ(readSourceClass(show(v)), v);
    // Precedence 11 changes nothing for a bare constructor name, since it has no fields to group.
    EXPECT_EQ(showAt(11, v), show(v));
  }
  for (int i = 0; i <= static_cast<int>(TrustClass::TrustSuperseded); ++i) {
    const auto v = static_cast<TrustClass>(i);
    EXPECT_EQ(readTrustClass(show(v)), v);
  }
}

SourceRef sampleRef() {
  return SourceRef{SourceClass::SourceRepairSummary, "repair/ev-1/2024-01-01T00:00:00Z", "42",
                   TrustClass::TrustCompileConfirmed};
}

TEST(MemoryTypes, TextForms) {
  EXPECT_EQ(show(defaultMemoryQuery("abc")),
            "MemoryQuery {queryObjective = \"abc\", queryLocalQuestion = \"\", querySymbols = [], queryModules = [], "
            "queryUnresolved = [], querySourceClasses = [SourceRepository,SourceRepairSummary,SourceClosedLoopAttempt], "
            "queryMaxCandidates = 8}");
  const std::string ref =
      "SourceRef {sourceClass = SourceRepairSummary, sourceKey = \"repair/ev-1/2024-01-01T00:00:00Z\", "
      "contentHash = \"42\", trust = TrustCompileConfirmed}";
  EXPECT_EQ(show(sampleRef()), ref);
  // Precedence 10 leaves a record bare, while 11, that of a function argument, wraps it in
  // parentheses.
  EXPECT_EQ(showAt(10, sampleRef()), ref);
  EXPECT_EQ(showAt(11, sampleRef()), "(" + ref + ")");

  // A negative number inside a record field gets no parentheses.
  MemoryQuery negative = defaultMemoryQuery("x");
  negative.queryMaxCandidates = -5;
  EXPECT_TRUE(show(negative).ends_with(", queryMaxCandidates = -5}"));

  // Quote, backslash, tab and line feed each come out as a two-character escape, so the shown text
  // stays on one line.
  const MemoryCandidate cand{sampleRef(), "s", "a\"b\\c\td\n", "h"};
  const std::string candText = "MemoryCandidate {candidateRef = " + ref +
                               ", candidateSummary = \"s\", candidateContent = \"a\\\"b\\\\c\\td\\n\", "
                               "candidateRelevanceHint = \"h\"}";
  EXPECT_EQ(show(cand), candText);
  EXPECT_EQ(show(std::vector<MemoryCandidate>{cand, cand}), "[" + candText + "," + candText + "]");

  EXPECT_EQ(show(emptyMemoryPack()),
            "MemoryPack {packItems = [], packUnresolved = [], packFollowUpQueries = [], packProvenanceFree = True}");
  // Fields not named here keep their defaults, and packProvenanceFree defaults to False, unlike
  // the True that emptyMemoryPack sets.
  MemoryPack pack{.packFollowUpQueries = {defaultMemoryQuery("a"), defaultMemoryQuery("b")}};
  EXPECT_NE(show(pack).find(", packFollowUpQueries = [MemoryQuery {queryObjective = \"a\""), std::string::npos);
  EXPECT_NE(show(pack).find("},MemoryQuery {queryObjective = \"b\""), std::string::npos);
  EXPECT_TRUE(show(pack).ends_with("False}"));

  EXPECT_EQ(show(RetrievalSignal{{"d"}, {}, {}}),
            "RetrievalSignal {signalDiscovered = [\"d\"], signalUnresolved = [], signalSuggestedQueries = []}");
  // The bytes C3 A9 are U+00E9, shown as \233; the \& after it keeps the digit 1 from being read
  // as part of the number. The source literal is split before the 1 because a C++ hex escape would
  // otherwise take it in too.
  EXPECT_EQ(show(EvidenceResult{"c\xC3\xA9" "1", {sampleRef()}, {}, {"f"}, true}),
            "EvidenceResult {evidenceConclusions = \"c\\233\\&1\", evidenceReferences = [" + ref +
                "], evidenceConflicts = [], evidenceFollowUp = [\"f\"], evidenceProvenanceFree = True}");
  // Byte 0E shows as \SO, and before an H it needs \& because \SOH names another control
  // character. \DEL is not a number, so a 1 may follow it directly.
  EXPECT_EQ(show(MemoryItem{sampleRef(), "\x0EH", "\x7F" "1"}),
            "MemoryItem {itemRef = " + ref + ", itemSummary = \"\\SO\\&H\", itemContent = \"\\DEL1\"}");
}

TEST(MemoryTypes, Equality) {
  MemoryQuery a = defaultMemoryQuery("two words");
  EXPECT_EQ(a.queryObjective, "two words");
  MemoryQuery reordered = a;
  // Vectors compare in order, so the same classes in another sequence make a different query.
  std::swap(reordered.querySourceClasses[0], reordered.querySourceClasses[1]);
  EXPECT_NE(a, reordered);
  // Repeats count as well: a class listed once and the same class listed twice are unequal, so the
  // list does not act as a set.
  MemoryQuery once = a, twice = a;
  once.querySourceClasses = {SourceClass::SourceRepository};
  twice.querySourceClasses = {SourceClass::SourceRepository, SourceClass::SourceRepository};
  EXPECT_NE(once, twice);

  const MemoryCandidate c1{sampleRef(), "s", "c", "hint one"};
  MemoryCandidate c2 = c1;
  c2.candidateRelevanceHint = "hint two";
  EXPECT_NE(c1, c2);
  // Making an item drops the relevance hint, so candidates that differ only there become equal
  // items.
  const auto item = [](const MemoryCandidate& c) {
    return MemoryItem{c.candidateRef, c.candidateSummary, c.candidateContent};
  };
  EXPECT_EQ(item(c1), item(c2));

  SourceRef upper = sampleRef();
  upper.sourceKey = "REPAIR/ev-1/2024-01-01T00:00:00Z";
  EXPECT_NE(upper, sampleRef());

  // A default-made pack cannot stand in for emptyMemoryPack.
  EXPECT_NE(emptyMemoryPack(), MemoryPack{});
  MemoryPack ab{.packFollowUpQueries = {defaultMemoryQuery("a"), defaultMemoryQuery("b")}};
  MemoryPack ba{.packFollowUpQueries = {defaultMemoryQuery("b"), defaultMemoryQuery("a")}};
  EXPECT_NE(ab, ba);
}

}  // namespace
}  // namespace ring
