/*
 * The tests check the workboard's tab-separated rows at three levels: splitting a line into
 * fields, rendering and parsing one row, and rendering and parsing a whole store text. The store
 * tests then carry the same text through the file below ".frobbits-evaluation", using a scratch
 * world that holds the configuration. Parsing is lenient and drops lines it can't use, while
 * rendering has one fixed form, so reading and rewriting a store cleans it up.
 */
#include "frobbits/workboard/core.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

// Eight columns, so a stored row needs exactly seven TABs. The constant has no line end; each
// expected text adds its own.
const std::string kHeader = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes";

// Fills just the fields these tests vary; the five columns between status and notes stay empty.
WorkboardRow row(std::string id, std::string status, std::string notes = "") {
  return WorkboardRow{std::move(id), std::move(status), "", "", "", "", "", std::move(notes)};
}

// An empty text gives no field at all, not one empty field, whereas a TAB always has a field on
// both sides: "a\t" gives two and "\t" gives two empty ones.
TEST(WorkboardCore, SplitTabs) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\t", {"a", ""}},
      {"a\t\tb", {"a", "", "b"}},
      {"\t", {"", ""}},
  };
  for (const auto& [text, fields] : cases) EXPECT_EQ(splitTabs(text), fields) << text;
}

// Rendering and parsing are not exact inverses: padding and line breaks inside a field are lost on
// the way, so a row compares equal after a round trip only if it was already trimmed and free of
// TABs and breaks.
TEST(WorkboardCore, RowCodec) {
  // Written as held (blanks kept), cleaned of TAB/LF/CR, read back trimmed.
  const WorkboardRow padded{" a ", "open", "", "", "", "", "", "two\tparts\nand\rmore"};
  EXPECT_EQ(renderWorkboardRow(padded), " a \topen\t\t\t\t\t\ttwo parts and more");
  EXPECT_EQ(parseWorkboardRow(renderWorkboardRow(padded)),
            (WorkboardRow{"a", "open", "", "", "", "", "", "two parts and more"}));
  // Empty notes end the line in a TAB and read back empty; an empty job id reads back empty.
  EXPECT_EQ(renderWorkboardRow(row("x", "open")), "x\topen\t\t\t\t\t\t");
  EXPECT_EQ(parseWorkboardRow("x\topen\t\t\t\t\t\t"), row("x", "open"));
  EXPECT_EQ(parseWorkboardRow("\topen\t\t\t\t\t\tn"), row("", "open", "n"));
  EXPECT_EQ(parseWorkboardRow("x\topen\t\t\t\t\t\tn\r"), row("x", "open", "n"));

  // A line is skipped without an error when it is blank, has a number of TABs other than seven, or
  // starts with "job-id" once leading blanks are gone. The last rule is a prefix test, so
  // "job-idx" is lost as a header even though its row is well formed.
  const char* skipped[] = {
      "",
      "   \t  ",
      "x\topen\t\t\t\t\tn",      // six tabs
      "x\topen\t\t\t\t\t\t\tn",  // eight tabs
      "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes",
      "job-idx\topen\t\t\t\t\t\tn",
      "  job-id-7\topen\t\t\t\t\t\tn",
  };
  for (const char* line : skipped) EXPECT_FALSE(parseWorkboardRow(line)) << line;
}

// The text ends in a blank line even without rows.
TEST(WorkboardCore, StoreTextNormalises) {
  EXPECT_EQ(renderWorkboardText({}), kHeader + "\n\n");
  EXPECT_TRUE(parseWorkboardText(kHeader).empty());
  EXPECT_TRUE(parseWorkboardText(kHeader + "\n\n").empty());
  // Mixes CRLF ends, blank lines, a repeated header, a line with too few fields and a last line
  // without its end. Two rows survive in their order; both have the id "a", since parsing does not
  // merge duplicates.
  const std::string messy = kHeader + "\r\na\topen\t\t\t\t\t\t\r\n\r\n" + kHeader + "\r\nbad\tline\r\n  \r\na\tdone\t\t\t\t\t\tn";
  const auto rows = parseWorkboardText(messy);
  EXPECT_EQ(rows, (std::vector<WorkboardRow>{row("a", "open"), row("a", "done", "n")}));
  EXPECT_EQ(renderWorkboardText(rows), kHeader + "\na\topen\t\t\t\t\t\t\na\tdone\t\t\t\t\t\tn\n\n");
}

TEST(WorkboardCore, CatalogSeedRow) {
  EXPECT_EQ(catalogWorkboardRow(jobs()[0]), (WorkboardRow{"gan-plan-001", "open", "", "", "", "", "", "catalog-seed"}));
  EXPECT_EQ(renderWorkboardRow(catalogWorkboardRow(jobs()[0])), "gan-plan-001\topen\t\t\t\t\t\tcatalog-seed");
}

TEST(WorkboardCore, StoreFiles) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // Reading creates nothing; writing needs the root and makes no folder.
  EXPECT_TRUE(readWorkboardRows().value().empty());
  // A missing folder shows up as an exception here, unlike a missing configuration, which comes
  // back as an error value.
  EXPECT_THROW((void)writeWorkboardRows({}), std::exception);
  EXPECT_FALSE(corvane::files::pathExists(world.root() / ".frobbits-evaluation"));

  world.mkdir(".frobbits-evaluation");
  ASSERT_TRUE(writeWorkboardRows({row("a", "open"), row("a", "assigned")}));
  EXPECT_EQ(corvane::files::readFile(world.root() / ".frobbits-evaluation/workboard.tsv").value(),
            kHeader + "\na\topen\t\t\t\t\t\t\na\tassigned\t\t\t\t\t\t\n\n");
  EXPECT_EQ(readWorkboardRows().value().size(), 2u);

  // A refused change leaves the file as it was; an unchanged list writes nothing.
  auto refused = changeWorkboardRows([](std::vector<WorkboardRow>&) -> corvane::Result<bool> { return corvane::fail("no"); });
  EXPECT_EQ(refused.error(), "no");
  // The junk line tells the two outcomes apart: a rewrite would drop it, so finding it afterwards
  // proves that returning false skipped the write.
  world.write(".frobbits-evaluation/workboard.tsv", "junk\n" + kHeader + "\nb\topen\t\t\t\t\t\t\n");
  ASSERT_TRUE(changeWorkboardRows([](std::vector<WorkboardRow>&) -> corvane::Result<bool> { return false; }));
  EXPECT_EQ(corvane::files::readFile(world.root() / ".frobbits-evaluation/workboard.tsv").value(),
            "junk\n" + kHeader + "\nb\topen\t\t\t\t\t\t\n");
}

TEST(WorkboardCore, NoConfigurationTouchesNothing) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readWorkboardRows().error(), notFound);
  EXPECT_EQ(writeWorkboardRows({}).error(), notFound);
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::workboard
