/*
 * Pins down the text form of the workflow ledgers and the file operations built on it. The codec
 * tests cover cleaning of fields, splitting of rows and lists, integer parsing and telling headers
 * from rows. The ledger tests then read, write, append and update files below the evaluation root
 * of a scratch world, where a new ledger starts with the header its caller passes. At the end
 * forked writers mix updates and appends on one ledger, and the file is checked for lost, doubled
 * or torn rows.
 */
#include "frobbits/workflow/store/codec.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

#include "corvane/core/files.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "forked_together.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow::store {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;
using Fields = std::vector<std::string>;

// Compared as a whole, so each ledger operation has to hand this error on without adding a prefix
// of its own.
const std::string kNotFound = "frobbit.config not found near executable or working directory";

// Reads past the ledger reader, so carriage returns in the file stay visible to the comparison.
std::string fileText(const fs::path& p) { return corvane::files::readFile(p).value(); }

TEST(LedgerCodec, FieldsAndRows) {
  // Tab, line feed and carriage return would break the row format, so each becomes one space.
  // Other control characters stay as they are.
  EXPECT_EQ(workflowField("a\tb\nc\rd"), "a b c d");
  EXPECT_EQ(workflowField("\v\f"), "\v\f");
  EXPECT_EQ(joinTabs({}), "");
  // Fields are cleaned before they are joined, so a tab inside a field cannot add a column.
  EXPECT_EQ(joinTabs({"x\ty"}), "x y");
  EXPECT_EQ(joinTabs({"a", "", "b\n"}), "a\t\tb ");

  // A row with n tabs gives n + 1 fields, empty ones included. Even an empty row gives one field,
  // so joining no fields and splitting again does not return an empty list.
  const std::pair<std::string, Fields> splits[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\t", {"a", ""}},
      {"\ta", {"", "a"}},
      {"a\t\tb", {"a", "", "b"}},
  };
  for (const auto& [row, fields] : splits) EXPECT_EQ(splitTabs(row), fields) << row;
}

TEST(LedgerCodec, ListFieldsComeBack) {
  // Two lists do not come back as written: a single empty item reads as no items, and an item
  // holding a comma reads as two. Callers have to keep commas out of items.
  const struct {
    Fields written;
    std::string field;
    Fields read;
  } cases[] = {
      {{}, "", {}},
      {{""}, "", {}},
      {{"a", ""}, "a,", {"a", ""}},
      {{"", ""}, ",", {"", ""}},
      {{"a,b"}, "a,b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joinList(c.written), c.field);
    EXPECT_EQ(splitList(c.field), c.read) << c.field;
  }
}

TEST(LedgerCodec, IntegerFields) {
  // Leading blanks, leading zeros, brackets, hexadecimal and octal are accepted, and so is a gap
  // after the minus. A trailing blank, a plus sign or a minus before a bracket is not. Large
  // values wrap at 64 bits: 2^63 becomes the minimum, and 2^64 + 1 becomes 1.
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {" 7", 7},
      {"007", 7},
      {"-7", -7},
      {"- 7", -7},
      {"(7)", 7},
      {"( -7 )", -7},
      {"0x1F", 31},
      {"0o17", 15},
      {"7 ", std::nullopt},
      {"+7", std::nullopt},
      {"-(7)", std::nullopt},
      {"7.0", std::nullopt},
      {"7e1", std::nullopt},
      {"0b1", std::nullopt},
      {"1_000", std::nullopt},
      {"", std::nullopt},
      {"9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"18446744073709551617", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(readWorkflowInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(LedgerCodec, ActiveRows) {
  for (const std::string& header : {workflowHeader, stageHeader, planHeader, transitionHeader})
    EXPECT_FALSE(activeRow(header)) << header;
  EXPECT_FALSE(activeRow(""));
  // An id may begin with the name of a header's first column, so a plain prefix test would lose
  // this row.
  EXPECT_TRUE(activeRow("workflow-id-5-42\tbounty"));
  EXPECT_TRUE(activeRow("transition-id-1\tw"));
  // The column name alone, with no tab after it, is still a row, and so is a single blank; only
  // the empty line is skipped.
  EXPECT_TRUE(activeRow("workflow-id"));
  EXPECT_TRUE(activeRow(" "));
}

class LedgerFiles : public frobbits::testing::EvaluationRootTest {};

TEST_F(LedgerFiles, ReadCreatesWithHeader) {
  // Working out the path creates nothing; the read below makes the ledger together with its
  // missing folders.
  EXPECT_EQ(workflowStorePath("sub/x.tsv").value(), "./.frobbits-evaluation/sub/x.tsv");
  EXPECT_FALSE(fs::exists(root()));
  EXPECT_EQ(readLedger("sub/x.tsv", "h1\th2").value(), "h1\th2\n");
  EXPECT_EQ(fileText(root() / "sub/x.tsv"), "h1\th2\n");
  // An existing ledger is never checked against the header it is asked for.
  world.write(".frobbits-evaluation/y.tsv", "other\nrow\n");
  EXPECT_EQ(ensureLedger("y.tsv", "h").value(), "./.frobbits-evaluation/y.tsv");
  EXPECT_EQ(readLedger("y.tsv", "h").value(), "other\nrow\n");
  // CRLF is read as LF; a lone CR stays.
  world.write(".frobbits-evaluation/z.tsv", "h\r\na\rb\r\n");
  EXPECT_EQ(readLedger("z.tsv", "h").value(), "h\na\rb\n");
}

TEST_F(LedgerFiles, WriteAndAppend) {
  ASSERT_TRUE(writeLedger("w.tsv", "h", {}));
  EXPECT_EQ(fileText(root() / "w.tsv"), "h\n");
  ASSERT_TRUE(writeLedger("w.tsv", "h", {"r1", "r2"}));
  EXPECT_EQ(fileText(root() / "w.tsv"), "h\nr1\nr2\n");
  // A write replaces all rows, so r1 and r2 are gone and the header is put in again.
  ASSERT_TRUE(writeLedger("w.tsv", "h", {"r3"}));
  EXPECT_EQ(fileText(root() / "w.tsv"), "h\nr3\n");

  ASSERT_TRUE(appendLedger("new.tsv", "h", "r1"));
  EXPECT_EQ(fileText(root() / "new.tsv"), "h\nr1\n");
  // A file that lost its last line end: the new row still gets a line of its own.
  world.write(".frobbits-evaluation/cut.tsv", "h\nr1");
  ASSERT_TRUE(appendLedger("cut.tsv", "h", "r2"));
  EXPECT_EQ(fileText(root() / "cut.tsv"), "h\nr1\nr2\n");
}

TEST_F(LedgerFiles, UpdateSeesTextAndWritesRows) {
  world.write(".frobbits-evaluation/u.tsv", "h\r\nr1\r\n");
  // The callback gets the text with its header and with CRLF already turned into LF, but the rows
  // it sets hold no header. The writer adds that, and the file ends up with LF only.
  ASSERT_TRUE(updateLedger("u.tsv", "h", [](std::string_view text, Fields& rows) -> corvane::Result<bool> {
    EXPECT_EQ(text, "h\nr1\n");
    rows = {"r0", "r1"};
    return true;
  }));
  EXPECT_EQ(fileText(root() / "u.tsv"), "h\nr0\nr1\n");

  // Declining or refusing leaves the file exactly as it was.
  world.write(".frobbits-evaluation/u.tsv", "h\r\nr1");
  // Returning false is a success that writes nothing, so the rows set here are dropped and the
  // CRLF survives. An error does the same and reaches the caller unchanged.
  ASSERT_TRUE(updateLedger("u.tsv", "h", [](std::string_view, Fields& rows) -> corvane::Result<bool> {
    rows = {"ignored"};
    return false;
  }));
  EXPECT_EQ(updateLedger("u.tsv", "h",
                         [](std::string_view, Fields& rows) -> corvane::Result<bool> {
                           rows = {"ignored"};
                           return corvane::fail("no such row");
                         })
                .error(),
            "no such row");
  EXPECT_EQ(fileText(root() / "u.tsv"), "h\r\nr1");

  // A missing ledger is created first, so the change reads its header.
  ASSERT_TRUE(updateLedger("fresh.tsv", "h", [](std::string_view text, Fields&) -> corvane::Result<bool> {
    EXPECT_EQ(text, "h\n");
    return false;
  }));
  EXPECT_EQ(fileText(root() / "fresh.tsv"), "h\n");
}

TEST_F(LedgerFiles, SomethingElseInTheLedgersPlaceIsRefused) {
  fs::create_directories(root() / "dir.tsv");
  // Opening a pipe for reading blocks while it has no writer, and /dev/zero never ends. The kind
  // of file must therefore be checked before any read, or this test would hang.
  ASSERT_EQ(::mkfifo((root() / "pipe.tsv").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root() / "zero.tsv");
  // Returns true, so the update would go on to write if the ledger were not refused.
  const auto keep = [](std::string_view, Fields&) -> corvane::Result<bool> { return true; };
  for (const std::string name : {"dir.tsv", "pipe.tsv", "zero.tsv"}) {
    const std::string refusal = "./.frobbits-evaluation/" + name + ": not a regular file";
    EXPECT_EQ(readLedger(name, "h").error(), refusal);
    EXPECT_EQ(writeLedger(name, "h", {"r"}).error(), refusal);
    EXPECT_EQ(appendLedger(name, "h", "r").error(), refusal);
    EXPECT_EQ(updateLedger(name, "h", keep).error(), refusal);
  }
  // The refused write must not have put a regular file in place of the folder or the pipe.
  EXPECT_TRUE(fs::is_directory(root() / "dir.tsv"));
  EXPECT_TRUE(fs::is_fifo(root() / "pipe.tsv"));
}

TEST(LedgerFilesNoConfig, EveryOperationReportsAndCreatesNothing) {
  // No frobbit.config is written here, so no evaluation root can be found.
  ScratchWorld world;
  const auto keep = [](std::string_view, Fields&) -> corvane::Result<bool> { return true; };
  EXPECT_EQ(workflowStorePath("a.tsv").error(), kNotFound);
  EXPECT_EQ(ensureLedger("a.tsv", "h").error(), kNotFound);
  EXPECT_EQ(readLedger("a.tsv", "h").error(), kNotFound);
  EXPECT_EQ(writeLedger("a.tsv", "h", {"r"}).error(), kNotFound);
  EXPECT_EQ(appendLedger("a.tsv", "h", "r").error(), kNotFound);
  EXPECT_EQ(updateLedger("a.tsv", "h", keep).error(), kNotFound);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

// Eight commands at once, each adding rows through both the rewrite and the append: every row
// survives whole, on its own line.
TEST_F(LedgerFiles, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 20;
  // The long second field makes a torn or interleaved row show up as a mismatch further down.
  const std::string pad(300, 'x');
  // The writers are processes, not threads, so a mutex in memory could not keep them apart.
  const auto statuses = frobbits::testing::runForkedTogether(kWriters, [&](int i) {
    bool ok = true;
    for (int j = 0; j < kRounds && ok; ++j) {
      const std::string tag = std::to_string(i) + "-" + std::to_string(j);
      ok = updateLedger("shared.tsv", "h",
                        [&](std::string_view text, Fields& rows) -> corvane::Result<bool> {
                          auto lines = splitOn('\n', text);
                          // Starts at 1 to skip the header, which the rewrite adds itself. The
                          // final line end yields an empty last piece, dropped by the check below.
                          for (std::size_t k = 1; k < lines.size(); ++k)
                            if (!lines[k].empty()) rows.push_back(lines[k]);
                          rows.push_back(joinTabs({"u" + tag, pad}));
                          return true;
                        })
               .ok();
      ok = ok && appendLedger("shared.tsv", "h", joinTabs({"a" + tag, pad})).ok();
    }
    return ok;
  });
  EXPECT_EQ(statuses, std::vector<int>(kWriters, 0));
  const std::string text = fileText(root() / "shared.tsv");
  ASSERT_TRUE(text.starts_with("h\n"));
  ASSERT_TRUE(text.ends_with("\n"));
  // Cuts the two characters of the header line and the final line feed, so splitting yields no
  // empty last row.
  auto lines = splitOn('\n', text.substr(2, text.size() - 3));
  std::set<std::string> seen;
  for (const auto& line : lines) {
    const auto fields = splitTabs(line);
    ASSERT_EQ(fields.size(), 2u) << line;
    EXPECT_EQ(fields[1], pad);
    // insert reports false for a tag already seen, which catches a row written twice; the total
    // below catches lost ones.
    EXPECT_TRUE(seen.insert(fields[0]).second) << fields[0];
  }
  // 2 rows in each of 20 rounds by 8 writers make 320.
  EXPECT_EQ(seen.size(), std::size_t{2 * kWriters * kRounds});
}

}  // namespace
}  // namespace frobbits::workflow::store
