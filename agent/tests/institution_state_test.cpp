// The institution state ledger: its row codec and the transitions, each one locked rewrite.
#include <gtest/gtest.h>

#include "frobbits/institution/state.hpp"
#include "scratch_world.hpp"

namespace frobbits::institution {
namespace {

// Path of the ledger relative to the world's root, as write expects it.
const std::string kFile = ".frobbits-evaluation/institution-state.tsv";
// A ledger with the header and exactly one row, which is the form each transition leaves behind.
std::string fileOf(const std::string& row) { return institutionStateHeader + "\n" + row + "\n"; }

// A row has exactly five tab-separated fields. The numbers may have leading spaces but nothing
// after the digits. The header's own first word, status, is no valid status, so the header never
// reads as a row. The last two fields may be empty.
TEST(InstitutionState, ParseTable) {
  struct Case {
    const char* line;
    std::optional<InstitutionState> state;
  } cases[] = {
      {"active\t0\t0\t\t", InstitutionState{"active", 0, 0, "", ""}},
      {"active\t-2\t3\tx\tu", InstitutionState{"active", -2, 3, "x", "u"}},
      {"active\t 4\t3\tx\tu", InstitutionState{"active", 4, 3, "x", "u"}},
      {"active\t1\t1\tx\tu\t", std::nullopt},  // six fields
      {"active\t1a\t1\tx\tu", std::nullopt},
      {"active\t1\t3 \tx\tu", std::nullopt},
      {"status\t1\t1\tx\tu", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseState(c.line), c.state) << c.line;
  // A tab or line break inside a field would split the row, so each becomes a space on writing.
  // The original text cannot be read back.
  const InstitutionState s{"active", -2, 7, "a\tb\nc\rd", "u"};
  EXPECT_EQ(renderState(s), "active\t-2\t7\ta b c d\tu");
  // At precedence 11 the record is wrapped in parentheses, as Haskell shows a constructor's
  // argument.
  EXPECT_EQ(corvane::textform::showAt(11, InstitutionState{"a", 1, 2, "l", "u"}),
            "(InstitutionState {institutionStatus = \"a\", institutionCursor = 1, institutionCycles = 2, "
            "institutionLastAction = \"l\", institutionUpdated = \"u\"})");
}

TEST(InstitutionState, TransitionTable) {
  testing::EvaluationWorld world("2026-12-27T08:00:00Z");
  // Reading creates the ledger with its header. The refused transitions after it add no row.
  EXPECT_FALSE(readInstitutionState()->has_value());
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"), "status\tcursor\tcycles\tlast-action\tupdated\n");
  EXPECT_EQ(advanceInstitution("development").error(), "institution has not been started");
  EXPECT_EQ(stopInstitution().error(), "institution has not been started");
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"), "status\tcursor\tcycles\tlast-action\tupdated\n");

  // A start ignores the old row: stopped at 7 becomes active at 0.
  world.write(kFile, fileOf("stopped\t7\t7\tscrapheap\told"));
  EXPECT_EQ(*startInstitution(), (InstitutionState{"active", 0, 0, "started", "2026-12-27T08:00:00Z"}));
  testing::EvaluationWorld::at("2026-12-27T08:01:00Z");
  for (const char* lane : {"development", "academy", "production"}) ASSERT_TRUE(advanceInstitution(lane));
  EXPECT_EQ(**readInstitutionState(), (InstitutionState{"active", 3, 3, "production", "2026-12-27T08:01:00Z"}));
  ASSERT_TRUE(stopInstitution());
  testing::EvaluationWorld::at("2026-12-27T08:02:00Z");
  // Advancing does not need an active state and does not make it active. The returned value keeps
  // the raw text, while the file holds the cleaned one, which the next stop reads back.
  EXPECT_EQ(*advanceInstitution("a\tb\nc"), (InstitutionState{"stopped", 4, 4, "a\tb\nc", "2026-12-27T08:02:00Z"}));
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"), fileOf("stopped\t4\t4\ta b c\t2026-12-27T08:02:00Z"));
  EXPECT_EQ(*stopInstitution(), (InstitutionState{"stopped", 4, 4, "a b c", "2026-12-27T08:02:00Z"}));

  // Of two valid rows the first counts, and the next write leaves one; a hand-edited maximum wraps.
  world.write(kFile, institutionStateHeader + "\nactive\t9223372036854775807\t1\tx\tu\nactive\t5\t5\ty\tu\n");
  // The cursor wraps from the largest value to the smallest instead of failing, and cycles goes
  // from 1 to 2 as usual.
  EXPECT_EQ(advanceInstitution("z")->institutionCursor, INT64_MIN);
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"),
            fileOf("active\t-9223372036854775808\t2\tz\t2026-12-27T08:02:00Z"));
}

TEST(InstitutionState, WithoutRootTheRootMessage) {
  // Without a root, reading and starting give the same message.
  testing::ScratchWorld bare;
  EXPECT_EQ(readInstitutionState().error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(startInstitution().error(), "frobbit.config not found near executable or working directory");
}

}  // namespace
}  // namespace frobbits::institution
