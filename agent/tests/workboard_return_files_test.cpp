#include "frobbits/workboard/return_files.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

TEST(ReturnFiles, WritesOneBundleDirectlyInTheFolder) {
  ScratchWorld world;
  EXPECT_EQ(writeWorkboardReturnBundle("dispatch-5-1", {"j1", "q-1", "r", "completed"}).error(),
            "frobbit.config not found near executable or working directory");
  EXPECT_TRUE(fs::is_empty(world.root()));

  world.write("frobbit.config", "runtime=r\n");
  const fs::path returns = world.root() / ".frobbits-evaluation/returns";
  EXPECT_EQ(writeWorkboardReturnBundle("dispatch-5-1", {"j1", "q-1", "line 1\nline 2\nline 3", "completed"}).value(),
            "returns/dispatch-5-1-j1.txt");
  EXPECT_EQ(corvane::files::readFile(returns / "dispatch-5-1-j1.txt").value(),
            "FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: dispatch-5-1\njob-id: j1\nquarn-job-id: q-1\nstatus: completed\n"
            "result:\nline 1\nline 2\nline 3\n");
  // A second write of the same name replaces the first; an empty result leaves an empty last line.
  ASSERT_TRUE(writeWorkboardReturnBundle("dispatch-5-1", {"j1", "", "", ""}));
  EXPECT_EQ(corvane::files::readFile(returns / "dispatch-5-1-j1.txt").value(),
            "FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: dispatch-5-1\njob-id: j1\nquarn-job-id: \nstatus: \nresult:\n\n");
  // Separators and colons of the ids never leave the folder; the lines keep the ids whole.
  EXPECT_EQ(writeWorkboardReturnBundle("d/1", {"../x\\y:z", "q", "r\n", "blocked"}).value(),
            "returns/d-1-..-x-y-z.txt");
  EXPECT_EQ(corvane::files::readFile(returns / "d-1-..-x-y-z.txt").value(),
            "FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: d/1\njob-id: ../x\\y:z\nquarn-job-id: q\nstatus: blocked\n"
            "result:\nr\n\n");
}

}  // namespace
}  // namespace frobbits::workboard
