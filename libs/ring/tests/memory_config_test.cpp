/*
 * Pins the exact text of the retrieval policy in its two forms, the compact fingerprint and the
 * record text form. The default policy is compared in full, then unusual values show where the two
 * forms differ, and the last test checks that equality and fingerprint both react to the order of
 * the classes.
 */
#include "ring/memory/config.hpp"

#include <gtest/gtest.h>

namespace ring {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

TEST(RetrievalPolicy, DefaultFingerprintAndTextForm) {
  const auto fingerprint = retrievalPolicyFingerprint(defaultRetrievalConfig());
  EXPECT_EQ(fingerprint,
            "True 2 12 6 1 trust-then-relevance SourceRepository SourceCompilerTranscript SourceRepairSummary "
            "SourceClosedLoopAttempt SourceAcademyEvidence SourceAcceleratePlan");
  // The flag, limits and ranking name with their blanks take 35 characters; the six class names
  // take 123 and the five blanks between them 5, which makes 163.
  EXPECT_EQ(fingerprint.size(), 163u);

  const auto text = show(defaultRetrievalConfig());
  EXPECT_EQ(text,
            "RetrievalConfig {retrievalEnabled = True, retrievalSourceClasses = [SourceRepository,"
            "SourceCompilerTranscript,SourceRepairSummary,SourceClosedLoopAttempt,SourceAcademyEvidence,"
            "SourceAcceleratePlan], retrievalQueryLimit = 2, retrievalCandidateLimit = 12, retrievalPackLimit = 6, "
            "retrievalRefinementDepth = 1, retrievalRankingPolicy = \"trust-then-relevance\"}");
  EXPECT_EQ(text.size(), 356u);
  // Parentheses start at precedence 11; the next line checks that 10 still gives the bare form.
  EXPECT_EQ(showAt(11, defaultRetrievalConfig()), "(" + text + ")");
  EXPECT_EQ(showAt(10, defaultRetrievalConfig()), text);
}

TEST(RetrievalPolicy, FingerprintAndTextFormOfUnusualValues) {
  // The fingerprint copies the ranking name raw, so quotes and line feeds pass through, while the
  // text form escapes them. Empty parts keep their blanks: an empty name leaves two in a row, an
  // empty class list one at the end.
  const struct {
    const char* name;
    RetrievalConfig config;
    std::string fingerprint;
    std::string textPiece;  // must occur in the text form
  } cases[] = {
      {"false flag", {false, {SourceClass::SourceRepository}, 1, 2, 3, 4, "r"}, "False 1 2 3 4 r SourceRepository",
       "retrievalEnabled = False,"},
      {"empty class list keeps its separator", {true, {}, 1, 2, 3, 4, "r"}, "True 1 2 3 4 r ",
       "retrievalSourceClasses = [],"},
      {"empty ranking name", {true, {SourceClass::SourceRepository}, 1, 2, 3, 4, ""}, "True 1 2 3 4  SourceRepository",
       "retrievalRankingPolicy = \"\"}"},
      {"name copied raw, escaped in the text form", {true, {}, 1, 2, 3, 4, "a \"b\"\nc"}, "True 1 2 3 4 a \"b\"\nc ",
       "retrievalRankingPolicy = \"a \\\"b\\\"\\nc\"}"},
      {"negative limit without parentheses", {true, {}, -5, 0, 3, 4, "r"}, "True -5 0 3 4 r ",
       "retrievalQueryLimit = -5,"},
      {"repeated classes stay",
       {true, {SourceClass::SourceAcceleratePlan, SourceClass::SourceAcceleratePlan}, 1, 2, 3, 4, "r"},
       "True 1 2 3 4 r SourceAcceleratePlan SourceAcceleratePlan", "[SourceAcceleratePlan,SourceAcceleratePlan]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(retrievalPolicyFingerprint(c.config), c.fingerprint) << c.name;
    EXPECT_NE(show(c.config).find(c.textPiece), std::string::npos) << c.name << ": " << show(c.config);
  }
}

TEST(RetrievalPolicy, ClassOrderMatters) {
  RetrievalConfig a = defaultRetrievalConfig();
  RetrievalConfig b = a;
  // Same classes, different order: the lists are compared and written as sequences, not as sets.
  std::swap(b.retrievalSourceClasses[0], b.retrievalSourceClasses[1]);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_NE(retrievalPolicyFingerprint(a), retrievalPolicyFingerprint(b));
  RetrievalConfig c = a;
  // One changed letter case is enough to make two policies unequal.
  c.retrievalRankingPolicy = "Trust-then-relevance";
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a == RetrievalConfig(defaultRetrievalConfig()));
}

}  // namespace
}  // namespace ring
