/*
 * Checks the exact bytes of the firm attempt ledger, a tab-separated file under the evaluation
 * directory, together with the rows read from it and the text of its listing. The tests either
 * append through recordFirmAcademyAttempt or plant the file by hand, then compare the result. They
 * depend on a fixed clock in the scratch world, because the stamp of a row comes from there.
 */
#include "frobbits/academy/firm_ledger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

using frobbits::testing::EvaluationWorld;
using frobbits::testing::ScratchWorld;

// Names the six columns in the order of the attempt's fields; the closing newline lets rows be
// appended directly.
const std::string header = "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp\n";

TEST(FirmAcademyLedger, AMissingLedgerIsCreatedByTheListingAndListsNothing) {
  EvaluationWorld world;
  EXPECT_EQ(firmAcademyLedgerRoute(), "firm-academy-ledger:\n");
  EXPECT_EQ(world.evaluationFile("firm-academy-attempts.tsv"), header);
}

// A tab, carriage return or newline inside a field becomes one space, since a raw one would split
// the row: "wf\r1" is stored as "wf 1". An empty evidence reference keeps its column, which leaves
// two tabs side by side.
TEST(FirmAcademyLedger, ARecordingCleansFieldsAndStampsTheAppendNotTheGivenStamp) {
  EvaluationWorld world("2026-12-27T08:15:42Z");
  ASSERT_TRUE(recordFirmAcademyAttempt({"ledger-and-sons", "cur\tr", "wf\r1", "completed", "ev\nref", "1999-01-01"}));
  ASSERT_TRUE(recordFirmAcademyAttempt({"ledger-and-sons", "c", "w", "failed", "", ""}));
  EXPECT_EQ(world.evaluationFile("firm-academy-attempts.tsv"),
            header + "ledger-and-sons\tcur r\twf 1\tcompleted\tev ref\t2026-12-27T08:15:42Z\n" +
                "ledger-and-sons\tc\tw\tfailed\t\t2026-12-27T08:15:42Z\n");
  EXPECT_EQ(firmAcademyLedgerRoute(),
            "firm-academy-ledger:\n"
            "  ledger-and-sons curriculum=cur r workflow=wf 1 status=completed evidence=ev ref "
            "at=2026-12-27T08:15:42Z\n"
            "  ledger-and-sons curriculum=c workflow=w status=failed evidence= at=2026-12-27T08:15:42Z\n");
}

// The header is written when the file is created, not when it is empty, so here the row starts at
// the first byte. Reading does not need a header to find it.
TEST(FirmAcademyLedger, AnExistingEmptyFileGetsNoHeader) {
  EvaluationWorld world("2026-12-27T08:00:00Z");
  world.write(".frobbits-evaluation/firm-academy-attempts.tsv", "");
  ASSERT_TRUE(recordFirmAcademyAttempt({"f", "c", "w", "running", "e", ""}));
  EXPECT_EQ(world.evaluationFile("firm-academy-attempts.tsv"), "f\tc\tw\trunning\te\t2026-12-27T08:00:00Z\n");
  const auto rows = readFirmAcademyAttempts();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 1u);
  EXPECT_EQ(rows.value()[0].firmAttemptStatus, "running");
}

// Five tabs make six empty fields, which is a valid row. The header check compares the whole first
// field, so "firm-idX" survives, and duplicates are kept.
TEST(FirmAcademyLedger, ReadingKeepsOnlySixFieldRowsThatAreNotHeaders) {
  EvaluationWorld world;
  world.write(".frobbits-evaluation/firm-academy-attempts.tsv",
              header + "\t\t\t\t\t\n"                      // six empty fields
                  + "a\tb\tc\td\te\n"                      // five
                  + "a\tb\tc\td\te\tf\tg\n"                // seven
                  + "\n" + header                          // blank, repeated header
                  + "firm-id\tc\tw\ts\te\tt\n"             // a firm id taken for a header
                  + "firm-idX\tc\tw\ts\te\tt\n"
                  + "firm-idX\tc\tw\ts\te\tt");            // a duplicate, last line unended
  const auto rows = readFirmAcademyAttempts();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 3u);
  EXPECT_EQ(rows.value()[0], (FirmAcademyAttempt{"", "", "", "", "", ""}));
  EXPECT_EQ(rows.value()[1], (FirmAcademyAttempt{"firm-idX", "c", "w", "s", "e", "t"}));
  EXPECT_EQ(rows.value()[2], rows.value()[1]);
}

// A plain ScratchWorld has no evaluation root, so both the listing and the append must fail with
// the same error and leave the directory empty.
TEST(FirmAcademyLedger, WithoutAnEvaluationRootNothingIsMade) {
  ScratchWorld world;
  const std::string out = firmAcademyLedgerRoute();
  EXPECT_TRUE(out.starts_with("firm-academy-ledger: unavailable\nerror: ")) << out;
  EXPECT_NE(out.back(), '\n');
  const auto recorded = recordFirmAcademyAttempt({"f", "c", "w", "s", "e", ""});
  ASSERT_FALSE(recorded);
  EXPECT_EQ(out, "firm-academy-ledger: unavailable\nerror: " + recorded.error());
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::academy
