/*
 * Checks the last steps of a memory request: calling the gatherers a query's classes need,
 * removing repeated candidates, ordering them by trust into a limited pack, and rendering the
 * report. The gatherers are stand-alone lambdas that log their names, so the tests can see which
 * ones ran and in what order. The pack shortens long content, whereas the query report prints it
 * in full.
 */
#include "frobbits/memory/service.hpp"

#include <gtest/gtest.h>

#include "ring/memory/render.hpp"

namespace frobbits::memory {
namespace {

using ring::SourceClass;
using ring::TrustClass;

// Summary, content and hint are the same for each candidate, so the tests tell them apart by key,
// trust, class and hash.
ring::MemoryCandidate candidate(std::string key, TrustClass trust, SourceClass cls = SourceClass::SourceRepository,
                                std::string hash = "h") {
  return {{cls, std::move(key), std::move(hash), trust}, "summary", "content", "hint"};
}

TEST(MemoryService, PackOrderAndLimits) {
  // The digit in each key is the place its trust should take. r0a and r0b share a trust level and
  // must keep their given order, which calls for a stable sort.
  const std::vector<ring::MemoryCandidate> ranked = {
      candidate("r2", TrustClass::TrustProposed), candidate("r0a", TrustClass::TrustCompileConfirmed),
      candidate("r1", TrustClass::TrustLanded), candidate("r0b", TrustClass::TrustCompileConfirmed),
      candidate("r3", TrustClass::TrustSuperseded)};
  std::vector<std::string> order;
  for (const auto& item : selectMemoryPack(ranked, 8).packItems) order.push_back(item.itemRef.sourceKey);
  EXPECT_EQ(order, (std::vector<std::string>{"r0a", "r0b", "r1", "r2", "r3"}));

  // The source class has no part in the order: the passed attempt and the repair tie on trust and
  // stay as given, while the landed excerpt falls from first to third.
  const std::vector<ring::MemoryCandidate> example = {
      candidate("excerpt", TrustClass::TrustLanded),
      candidate("attempt-passed", TrustClass::TrustCompileConfirmed, SourceClass::SourceClosedLoopAttempt),
      candidate("repair", TrustClass::TrustCompileConfirmed, SourceClass::SourceRepairSummary),
      candidate("attempt-failed", TrustClass::TrustProposed, SourceClass::SourceClosedLoopAttempt)};
  order.clear();
  for (const auto& item : selectMemoryPack(example, 8).packItems) order.push_back(item.itemRef.sourceKey);
  EXPECT_EQ(order, (std::vector<std::string>{"attempt-passed", "repair", "excerpt", "attempt-failed"}));

  EXPECT_TRUE(selectMemoryPack(example, 0).packItems.empty());
  // A negative limit has to act like zero; converted to an unsigned count it would let everything
  // through.
  EXPECT_TRUE(selectMemoryPack(example, -2).packItems.empty());
  EXPECT_EQ(selectMemoryPack(example, 2).packItems.size(), 2u);
  // With fewer candidates than the limit, all three are packed.
  EXPECT_EQ(selectMemoryPack({example.begin(), example.begin() + 3}, 8).packItems.size(), 3u);
  const auto pack = selectMemoryPack(example, 1);
  EXPECT_TRUE(pack.packUnresolved.empty());
  EXPECT_TRUE(pack.packFollowUpQueries.empty());
  EXPECT_FALSE(pack.packProvenanceFree);

  // Content of 5000 characters is cut to 2000 in a pack item but stays whole in the query report.
  auto big = candidate("big", TrustClass::TrustLanded);
  big.candidateContent = std::string(5000, 'x');
  EXPECT_EQ(selectMemoryPack({big}, 1).packItems.at(0).itemContent.size(), 2000u);
  EXPECT_NE(renderQueryResponse(ring::MemoryQuery{}, {big}).find(std::string(5000, 'x')), std::string::npos);
  // Lower ranks come first, so landed at 1 sorts behind compile-confirmed and ahead of proposed.
  EXPECT_EQ(trustRank(big), 1);
}

// Key and hash together identify a candidate. Another trust or class does not make it a new one,
// but another hash does, and the first of two equals is kept.
TEST(MemoryService, Identity) {
  const auto a = candidate("k", TrustClass::TrustLanded, SourceClass::SourceRepository, "h1");
  const auto sameIdentity = candidate("k", TrustClass::TrustProposed, SourceClass::SourceRepairSummary, "h1");
  const auto otherHash = candidate("k", TrustClass::TrustLanded, SourceClass::SourceRepository, "h2");
  EXPECT_EQ(dedupeCandidates({a, sameIdentity, otherHash}), (std::vector<ring::MemoryCandidate>{a, otherHash}));
}

TEST(MemoryService, GatherersByClass) {
  std::vector<std::string> calls;
  // The returned lambda copies the name and candidate, because these parameters are gone once the
  // outer call returns. The call log is shared by reference, so it has to outlive the gatherers.
  const auto gatherer = [&](std::string name, ring::MemoryCandidate c) {
    return [&calls, name, c](const ring::MemoryQuery&) {
      calls.push_back(name);
      return std::vector<ring::MemoryCandidate>{c};
    };
  };
  // The repository's candidate wins over the same identity gathered later.
  const auto shared = candidate("k", TrustClass::TrustLanded);
  // The members are filled by position, which is also the order the calls are expected in.
  const MemoryGatherers gatherers{gatherer("repository", shared), gatherer("evidence", shared),
                                  gatherer("notebook", candidate("n", TrustClass::TrustProposed))};
  // The counts are taken after repeats are removed. In the last row three gatherers return three
  // candidates, but repository and evidence give the same identity, so two remain. Naming the plan
  // class twice still calls its gatherers once.
  const struct {
    const char* name;
    std::vector<SourceClass> classes;
    std::vector<std::string> calls;
    std::size_t candidates;
  } cases[] = {
      {"the default classes", {SourceClass::SourceRepository, SourceClass::SourceRepairSummary, SourceClass::SourceClosedLoopAttempt},
       {"repository", "evidence"}, 1},
      {"plans alone", {SourceClass::SourceAcceleratePlan}, {"evidence", "notebook"}, 2},
      {"the repository alone", {SourceClass::SourceRepository}, {"repository"}, 1},
      {"no classes", {}, {}, 0},
      {"repeats and order do not matter", {SourceClass::SourceAcceleratePlan, SourceClass::SourceRepository, SourceClass::SourceAcceleratePlan},
       {"repository", "evidence", "notebook"}, 2},
  };
  for (const auto& c : cases) {
    // The log is shared by all cases, so calls from the previous one must be cleared first.
    calls.clear();
    ring::MemoryQuery query{"o", "", {}, {}, {}, c.classes, 3};
    EXPECT_EQ(queryMemory(query, gatherers).size(), c.candidates) << c.name;
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

TEST(MemoryService, Report) {
  const ring::MemoryQuery query{"o", "", {}, {}, {}, {SourceClass::SourceRepository}, 3};
  // With no candidates the report ends right after the heading and its empty line.
  const std::string head = "memory-query: ok\ncandidate-count: 0\n" + ring::renderMemoryQuery(query) + "\n\nCANDIDATES:\n\n";
  EXPECT_EQ(renderQueryResponse(query, {}), head);
  const auto c = candidate("k", TrustClass::TrustLanded);
  // The hint is not part of a rendered memory item, so it gets its own line ahead of it.
  EXPECT_EQ(renderCandidate(c), "CANDIDATE:\nRELEVANCE-HINT: hint\n" +
                                    ring::renderMemoryItem({c.candidateRef, c.candidateSummary, c.candidateContent}) +
                                    "\n\n");
  const std::string one = renderQueryResponse(query, {c});
  // With a candidate present, one more newline closes the report. Of the five at its end, this is
  // one, `renderCandidate` adds two, and the item's own text ends with the other two.
  EXPECT_EQ(one, "memory-query: ok\ncandidate-count: 1\n" + ring::renderMemoryQuery(query) + "\n\nCANDIDATES:\n\n" +
                     renderCandidate(c) + "\n");
  // Four empty lines follow the last content line.
  EXPECT_TRUE(one.ends_with("CONTENT:\ncontent\n\n\n\n\n"));
}

}  // namespace
}  // namespace frobbits::memory
