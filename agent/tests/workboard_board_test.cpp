// The board context of Frobbits.Workboard.Board: one read per command, rows as views, and a
// streamed rewrite that writes what the whole-text writer writes.
#include "frobbits/workboard/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/returns.hpp"
#include "board_opens.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes";

class Board : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  fs::path board() const { return world_.root() / ".frobbits-evaluation/workboard.tsv"; }
  std::string boardText() const { return corvane::files::readFile(board()).valueOr("<missing>"); }
  frobbits::testing::ScratchWorld world_;
};

// Whatever stands in the file, the context's rewrite is byte for byte the whole-text writer's
// rewrite of the rows the store's reader reads, and the views hold those rows.
TEST_F(Board, TheStreamedRewriteWritesWhatTheWholeTextWriterWrites) {
  const std::string texts[] = {
      "",
      kHeader + "\n\n",
      kHeader + "\r\na\topen\t\t\t\t\t\tn\r\n\r\n",
      kHeader + "\n  a  \t open\t\t\t\t\t\t  padded notes \n",
      kHeader + "\nb\topen\t\t\t\t\t\tcarriage\rreturn inside\n",
      kHeader + "\nc\topen\t\t\t\t\t\t\xC2\xA0no-break\xC2\xA0\n",
      "job-idd\tstatus\n" + kHeader + "\nd\topen\t\t\t\t\t\t\nbroken\tline\nd\tdone\t\t\t\t\t\tsecond\n\n\n",
      "e\topen\t\t\t\t\t\tno header, no final line feed",
      kHeader + "\n" + kHeader + "\n  job-id-x\topen\t\t\t\t\t\t\n\t\t\t\t\t\t\t\n",
  };
  world_.mkdir(".frobbits-evaluation");
  for (const auto& text : texts) {
    world_.write(".frobbits-evaluation/workboard.tsv", text);
    const auto rows = parseWorkboardText(text);
    {
      auto context = BoardContext::open(BoardAccess::Change);
      ASSERT_TRUE(context.ok());
      ASSERT_EQ(context->size(), rows.size()) << text;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(context->row(i).owned(), rows[i]) << text;
        EXPECT_EQ(context->jobIdOf(i), rows[i].rowJobId) << text;
      }
      context->append(WorkboardRow{"z", "open", "", "", "", "", "", "added  "});
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(context->commit());
      (void)::testing::internal::GetCapturedStderr();
    }
    auto expected = rows;
    // The writer keeps the blanks of a row it is handed; only the reader trims.
    expected.push_back(WorkboardRow{"z", "open", "", "", "", "", "", "added  "});
    EXPECT_EQ(boardText(), renderWorkboardText(expected)) << text;
  }
}

// Lines the reader cannot read go to "workboard.tsv.dropped" with the rewrite, and only then.
TEST_F(Board, ARewriteKeepsTheLinesItDrops) {
  world_.write(".frobbits-evaluation/workboard.tsv",
               kHeader + "\na\topen\t\t\t\t\t\t\ngarbled line\n\n" + kHeader + "\nb\topen\t\t\t\t\t\t\n");
  {
    auto read = BoardContext::open(BoardAccess::Read);
    ASSERT_TRUE(read.ok());
    read->append(WorkboardRow{"c", "open", "", "", "", "", "", ""});
    ASSERT_TRUE(read->commit());  // a read context writes nothing
  }
  EXPECT_FALSE(fs::exists(board().string() + ".dropped"));
  {
    auto change = BoardContext::open(BoardAccess::Change);
    ASSERT_TRUE(change.ok());
    change->replace(0, WorkboardRow{"a", "assigned", "", "wrench", "", "", "", ""});
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(change->commit());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("1 unreadable line(s) moved to"), std::string::npos);
  }
  EXPECT_EQ(corvane::files::readFile(board().string() + ".dropped").value(), "garbled line\n");
  EXPECT_EQ(boardText(), kHeader + "\na\tassigned\t\twrench\t\t\t\t\nb\topen\t\t\t\t\t\t\n\n");
}

// Each command reads the board once: readiness, its choices, its change and its view share it.
TEST_F(Board, EachCommandOpensTheBoardOnce) {
  ASSERT_TRUE(ensureWorkboardReady());
  const struct {
    const char* name;
    std::function<void()> act;
  } commands[] = {
      {"readiness", [] { (void)ensureWorkboardReady(); }},
      {"workboard", [] { (void)workboardRoute(); }},
      {"assign", [] { (void)workboardAssignRoute("wrench", "gan-compile-001"); }},
      {"assign refused", [] { (void)workboardAssignRoute("nobody", "gan-compile-002"); }},
      {"auto-assign", [] { (void)workboardAutoAssignRoute("gan-compile-002"); }},
      {"row update", [] { (void)updateWorkboardJob("gan-compile-003", [](WorkboardRow r) { return r; }); }},
  };
  for (const auto& c : commands) EXPECT_EQ(frobbits::testing::boardOpens(world_.root(), c.act), 1) << c.name;
  EXPECT_NE(boardText().find("gan-compile-002\tassigned\t"), std::string::npos);
}

// A seed row that readiness adds on a board opened for change is written with the command's
// own change, in the one rewrite.
TEST_F(Board, ReadinessSeedsGoOutWithTheChange) {
  ASSERT_TRUE(ensureWorkboardReady());
  const std::string full = boardText();
  world_.write(".frobbits-evaluation/workboard.tsv", kHeader + "\n\n");
  EXPECT_EQ(workboardAssignRoute("wrench", "gan-compile-001").rfind("workboard-assign: ok\n", 0), 0u);
  const auto rows = readWorkboardRows().value();
  EXPECT_EQ(rows.size(), parseWorkboardText(full).size());
  const auto assigned = std::find_if(rows.begin(), rows.end(), [](const WorkboardRow& r) { return r.rowJobId == "gan-compile-001"; });
  ASSERT_NE(assigned, rows.end());
  EXPECT_EQ(assigned->rowStatus, "assigned");
}

}  // namespace
}  // namespace frobbits::workboard
