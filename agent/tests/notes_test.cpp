/*
 * Drives the lookup and reading of project notes against throwaway directory trees. A note is
 * sought first beside the configuration, found in the working directory or above it, and then in
 * candidate places derived from the working directory itself. Paths given to the scratch world
 * count from its root even after a test has entered a subdirectory, so a test can place files
 * above or below where it stands.
 */
#include "frobbits/notes.hpp"

#include <gtest/gtest.h>

#include "scratch_world.hpp"

namespace frobbits {
namespace {

using testing::ScratchWorld;

// Starts with a line feed because the missing-note text appends it straight after the path.
const std::string kHint = "\nexpected notes under frobbit.skein/projects/frobbit/notes beside frobbit.config";

TEST(Notes, NoteBesideTheConfigurationIsReadWithLfLineEnds) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  world.write("frobbit.skein/projects/frobbit/notes/world.txt", "line one\r\nline two\r\n");
  world.write("frobbit.skein/projects/frobbit/notes/empty.txt", "");
  EXPECT_EQ(readProjectNote("world"), "line one\nline two\n");
  EXPECT_EQ(readProjectNote("empty"), "");
  // The configuration lies in the working directory: the path stays relative.
  EXPECT_EQ(projectNotesDir(), "frobbit.skein/projects/frobbit/notes");
}

TEST(Notes, ConfigurationAboveTheWorkingDirectoryKeepsItsDotDot) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.write("frobbit.skein/projects/frobbit/notes/profile.txt", "p");
  // Two folders down, so the notes path gets one ".." for each and stays relative to the working
  // directory.
  world.enter("sub/deeper");
  EXPECT_EQ(projectNotesDir(), "../../frobbit.skein/projects/frobbit/notes");
  EXPECT_EQ(readProjectNote("profile"), "p");
}

TEST(Notes, MissingNotesNameTheFirstFallbackCandidate) {
  ScratchWorld world;
  world.enter("w");
  const std::string w = (world.root() / "w").string();
  // With no configuration there is nothing to be relative to, so the message names an absolute
  // path under w.
  EXPECT_EQ(readProjectNote("stack"), "note missing: " + w + "/frobbit.skein/projects/frobbit/notes/stack.txt" + kHint);

  // A directory named like the note counts as missing.
  world.mkdir("w/frobbit.skein/projects/frobbit/notes/stack.txt");
  EXPECT_EQ(readProjectNote("stack"), "note missing: " + w + "/frobbit.skein/projects/frobbit/notes/stack.txt" + kHint);
}

TEST(Notes, WorkingDirectoryFallbacksInOrder) {
  ScratchWorld world;
  world.enter("w");
  const std::string w = (world.root() / "w").string();
  // A configuration without notes beside it sends the search on to the working directory.
  world.write("frobbit.config", "");
  world.write("frobbit.skein/projects/frobbit/notes/x.txt", "parent");
  EXPECT_EQ(cwdNotesDir(), w + "/../frobbit.skein/projects/frobbit/notes");
  EXPECT_EQ(projectNotesDir(), "../frobbit.skein/projects/frobbit/notes");  // beside the config one up
  EXPECT_EQ(readProjectNote("x"), "parent");

  // The parent's notes remain on disk after this. The next answer therefore ranks w/projects above
  // w/../frobbit.skein, and the last step ranks w/frobbit.skein above both.
  std::filesystem::remove(world.root() / "frobbit.config");
  world.write("w/projects/frobbit/notes/x.txt", "second");
  EXPECT_EQ(projectNotesDir(), w + "/projects/frobbit/notes");
  EXPECT_EQ(readProjectNote("x"), "second");
  world.write("w/frobbit.skein/projects/frobbit/notes/x.txt", "first");
  EXPECT_EQ(readProjectNote("x"), "first");
}

TEST(Notes, UnreadableNoteEndsTheCommand) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.write("frobbit.skein/projects/frobbit/notes/secret.txt", "x");
  // The file still exists but cannot be opened, which must throw instead of giving the "note
  // missing" text.
  std::filesystem::permissions(world.root() / "frobbit.skein/projects/frobbit/notes/secret.txt",
                               std::filesystem::perms::none);
  EXPECT_THROW(readProjectNote("secret"), std::runtime_error);
}

}  // namespace
}  // namespace frobbits
