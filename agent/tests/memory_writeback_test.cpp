/*
 * Exercises the store of repair memories: a repair goes in through memoryWriteRepairRoute or
 * recordCompileConfirmedRepair, lands as one TAB-separated ledger row and comes back through
 * readRepairMemories or readRepairMemoriesAt. The expectations pin the bytes of a row, which input
 * is refused, when a repair counts as stored already, and how a row becomes a ring candidate. The
 * Writeback fixture supplies what recording rests on, a frobbit.config in a scratch world and a
 * fixed clock.
 */
#include "frobbits/memory/writeback.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "corvane/core/clock.hpp"
#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/memory/routes.hpp"
#include "scratch_world.hpp"

namespace frobbits::memory {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

const std::string kHeader = "stamp\terror-class\toutcome\tevidence-ref\tcontext-hash\tchange-hash\tcontext\tchange\n";

// The defaults equal the five words given to the route in RecordsOnceWithHeader, so the row read
// back there can be compared with memory() directly.
RepairMemory memory(std::string context = "ctx line", std::string change = "change") {
  return RepairMemory{.repairErrorClass = "E",
                      .repairContext = std::move(context),
                      .repairChange = std::move(change),
                      .repairOutcome = "compile-confirmed",
                      .repairEvidenceRef = "ev-1"};
}

class Writeback : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "runtime=r\n");
    corvane::clock::setFixedTime(corvane::clock::parseStamp("2024-01-02T03:04:05Z"));
  }
  // The fixed time is not held by the fixture, so it has to be cleared here or it would carry over
  // into later tests.
  void TearDown() override { corvane::clock::setFixedTime(std::nullopt); }
  fs::path ledger() const { return world_.root() / ".frobbits-evaluation/memory/repair-summaries.tsv"; }
  std::string ledgerText() const { return corvane::files::readFile(ledger()).valueOr("<missing>"); }
  ScratchWorld world_;
};

TEST_F(Writeback, RecordsOnceWithHeader) {
  EXPECT_EQ(memoryWriteRepairRoute({"E", "compile-confirmed", "ev-1", "ctx line", "change"}), "memory-write-repair: ok");
  const std::string once = ledgerText();
  EXPECT_EQ(once, kHeader + "2024-01-02T03:04:05Z\tE\tcompile-confirmed\tev-1\t" + corvane::contentDigest("ctx line") +
                      "\t" + corvane::contentDigest("change") + "\tctx line\tchange\n");
  // One second later, a second row or a fresh stamp would change the text; the equality below
  // shows that the stamp takes no part in recognising a stored repair.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2024-01-02T03:04:06Z"));
  EXPECT_EQ(memoryWriteRepairRoute({"E", "compile-confirmed", "ev-1", "ctx line", "change"}), "memory-write-repair: ok");
  EXPECT_EQ(ledgerText(), once);
  const auto rows = readRepairMemories().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "2024-01-02T03:04:05Z");
  EXPECT_EQ(rows[0].second, memory());
}

TEST_F(Writeback, RefusalsInOrderWriteNothing) {
  const std::string usage = "memory-write-repair expects: <error-class> <outcome> <evidence-ref> <context> <change>";
  EXPECT_EQ(memoryWriteRepairRoute({"E", "compile-confirmed", "ev", "c"}), usage);
  EXPECT_EQ(memoryWriteRepairRoute({"E", "compile-confirmed", "ev", "c", "d", "x"}), usage);
  EXPECT_EQ(memoryWriteRepairRoute({}), usage);
  // The checks run in the order outcome, evidence, change. The third case breaks all three rules
  // and reports the outcome; the fourth breaks two and reports the evidence. The outcome must
  // match exactly, so a capital or a trailing blank is refused.
  const std::pair<std::vector<std::string>, std::string> refusals[] = {
      {{"E", "Compile-Confirmed", "ev", "c", "d"}, "trusted repair memory requires compile-confirmed outcome"},
      {{"E", "compile-confirmed ", "ev", "c", "d"}, "trusted repair memory requires compile-confirmed outcome"},
      {{"E", "other", "", "c", ""}, "trusted repair memory requires compile-confirmed outcome"},
      {{"E", "compile-confirmed", "", "c", ""}, "trusted repair memory requires evidence reference"},
      {{"E", "compile-confirmed", "ev", "c", ""}, "trusted repair memory requires landed change"},
  };
  for (const auto& [words, message] : refusals)
    EXPECT_EQ(memoryWriteRepairRoute(words), "memory-write-repair failed: " + message);
  EXPECT_FALSE(fs::exists(world_.root() / ".frobbits-evaluation"));
}

TEST_F(Writeback, LongAndUncleanTexts) {
  // 5000 code points, some of them four bytes long: stored as the first 2400, hashed whole.
  std::string context;
  // Every seventh character takes four bytes, 715 of the 5000. The first 2400 code points hold 343
  // of them and fill 3429 bytes, so a cut counted in bytes would give a different text.
  for (int i = 0; i < 5000; ++i) context += (i % 7 == 0) ? "\xF0\x9F\x98\x80" : "x";
  ASSERT_TRUE(recordCompileConfirmedRepair(memory(context, "a\tb\nc")));
  const auto rows = readRepairMemoriesAt(ledger().string());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second.repairContext, corvane::utf8::take(context, 2400));
  EXPECT_EQ(rows[0].second.repairChange, "a b c");
  const std::string text = ledgerText();
  EXPECT_NE(text.find("\t" + corvane::contentDigest(context) + "\t"), std::string::npos);
  // Neither matches its stored row, so it is appended again.
  ASSERT_TRUE(recordCompileConfirmedRepair(memory(context, "a\tb\nc")));
  EXPECT_EQ(readRepairMemoriesAt(ledger().string()).size(), 2u);
}

// Joined with a bar, class and reference read E|x|ev for both repairs. Their identities are equal,
// so the second record succeeds without adding a row.
TEST_F(Writeback, IdentityIgnoresWhereTheBarFalls) {
  RepairMemory a = memory();
  a.repairErrorClass = "E|x";
  a.repairEvidenceRef = "ev";
  RepairMemory b = memory();
  b.repairErrorClass = "E";
  b.repairEvidenceRef = "x|ev";
  EXPECT_EQ(repairIdentity(a), repairIdentity(b));
  ASSERT_TRUE(recordCompileConfirmedRepair(a));
  ASSERT_TRUE(recordCompileConfirmedRepair(b));
  EXPECT_EQ(readRepairMemories()->size(), 1u);
}

TEST_F(Writeback, EmptyLedgerGetsItsHeader) {
  // An empty file must be treated like an absent one: testing for existence alone would leave the
  // ledger without its header.
  world_.write(".frobbits-evaluation/memory/repair-summaries.tsv", "");
  ASSERT_TRUE(recordCompileConfirmedRepair(memory()));
  EXPECT_TRUE(ledgerText().starts_with(kHeader));
  EXPECT_EQ(readRepairMemories()->size(), 1u);
}

TEST_F(Writeback, ReadingRows) {
  EXPECT_TRUE(readRepairMemoriesAt(ledger().string()).empty());
  EXPECT_FALSE(fs::exists(ledger()));
  // Five lines follow the header and two survive: eight fields are required, but a field may be
  // empty. Both CRLF endings and a last line without any ending are read. The outcome "other" is
  // returned here although the write route refuses it.
  world_.write(".frobbits-evaluation/memory/repair-summaries.tsv",
               "whatever header\r\n"
               "s\tE\tcompile-confirmed\tev\th\th\t\tchange\r\n"  // empty context
               "s\tE\tcompile-confirmed\tev\th\th\tc\r\n"          // seven fields
               "s\tE\tcompile-confirmed\tev\th\th\tc\td\te\r\n"    // nine fields
               "\r\n"
               "s2\tE\tother\tev\th\th\tc\td");
  const auto rows = readRepairMemories().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second.repairContext, "");
  EXPECT_EQ(rows[0].second.repairChange, "change");
  EXPECT_EQ(rows[1].first, "s2");
  EXPECT_EQ(rows[1].second.repairOutcome, "other");
}

TEST_F(Writeback, Candidate) {
  // The hash covers context and change joined with nothing between them. The stamp is part of the
  // key, so the same evidence recorded at another time gets another key.
  const auto c = repairMemoryCandidate(memory(), "2024-01-02T03:04:05Z");
  EXPECT_EQ(c.candidateRef,
            (ring::SourceRef{ring::SourceClass::SourceRepairSummary, "repair/ev-1/2024-01-02T03:04:05Z",
                             corvane::contentDigest("ctx linechange"), ring::TrustClass::TrustCompileConfirmed}));
  EXPECT_EQ(c.candidateSummary, "E compile-confirmed");
  EXPECT_EQ(c.candidateContent, "ctx line\nLANDED-CHANGE:\nchange");
  EXPECT_EQ(c.candidateRelevanceHint, "ev-1");
}

TEST(WritebackText, Form) {
  EXPECT_EQ(corvane::textform::show(memory()),
            "RepairMemory {repairErrorClass = \"E\", repairContext = \"ctx line\", repairChange = \"change\", "
            "repairOutcome = \"compile-confirmed\", repairEvidenceRef = \"ev-1\"}");
}

TEST(WritebackNoConfig, Message) {
  // The five words would pass the refusal checks, so the message comes from the missing
  // configuration.
  ScratchWorld world;
  EXPECT_EQ(memoryWriteRepairRoute({"E", "compile-confirmed", "ev", "c", "d"}),
            "memory-write-repair failed: frobbit.config not found near executable or working directory");
  EXPECT_TRUE(fs::is_empty(world.root()));
}


// Every text field of a row obeys the field rule, the outcome too: a TAB or a line feed in it
// would otherwise split the row and make it unreadable.
TEST_F(Writeback, EveryTextFieldIsCleaned) {
  RepairMemory m = memory();
  m.repairOutcome = "compile\tconfirmed\nnow";
  const std::string row = renderRepairRow(m, "2024-01-02T03:04:05Z");
  EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 7) << row;
  EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1) << row;
  // The parser takes a row without its line feed, hence the shortened view.
  const auto read = parseRepairRow(std::string_view(row).substr(0, row.size() - 1));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->second.repairOutcome, "compile confirmed now");
}

// Sixteen write-backs of one repair at once leave one row: the check for a stored row and the
// append are one locked step.
TEST_F(Writeback, ConcurrentWritebacksOfOneRepairLeaveOneRow) {
  std::vector<pid_t> children;
  for (int w = 0; w < 16; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit: returning would run the remaining tests a second time in
    // the copied process. Its result reaches the parent as the exit status, since a failed
    // expectation in the child would not.
    if (pid == 0) ::_exit(recordCompileConfirmedRepair(memory()).ok() ? 0 : 1);
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(readRepairMemoriesAt(ledger().string()).size(), 1u);
  EXPECT_TRUE(ledgerText().starts_with(kHeader));
}

}  // namespace
}  // namespace frobbits::memory
