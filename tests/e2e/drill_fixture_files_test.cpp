// A drill fixture project written and built in-process against the workspace runtime stand-in:
// its eleven files, a second materialisation over a changed project, a failing runtime run and
// a runtime that floods its error output.
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/fixtures.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

const frobbits::CompileDrill& drillById(const std::string& id) {
  for (const auto& d : frobbits::drills::compileDrills())
    if (d.drillId == id) return d;
  throw std::runtime_error("no drill " + id);
}

std::string golden(const std::string& name) { return files::readFile(fixturePath("drill-fixture/" + name)).value(); }

struct FixtureFile {
  std::string path;  // below the fixture root
  std::string text;
};

std::vector<FixtureFile> expectedFiles(const std::string& machine) {
  const std::string pkg = "f.wemble/f.skein/projects/fixture/src/fixture/";
  // Two of the texts name the machine folder, so they are put together here; the Challenge module
  // is the drill's broken code in its module frame.
  return {
      {"c.wemble/c.quessels", golden("c.quessels")},
      {"f.wemble/f.quessels",
       "wemble f\nuse-wemble machine path=" + machine +
           "/machine.quessels\nquessel f root=f.skein cabal=f.skein/projects/fixture/cabal.project\n"
           "junction f machine:self libs=vessick bins=plovet,skein,dunmoor,plinx,kestle\n"
           "junction f machine:wembles-and-quessels bins=orvish-hs,wemble-runtime,tamsket\n"},
      {"f.wemble/f.skein/fixture.skein", golden("fixture.skein")},
      {"f.wemble/f.skein/projects/skein.project", golden("skein.project")},
      {"f.wemble/f.skein/projects/fixture/cabal.project",
       "packages:\n  src/fixture\n  " + machine + "/self.skein/projects/self/vessick/src/vessick\n"},
      {pkg + "package.nut", golden("package.nut")},
      {pkg + "package.bolt", golden("package.bolt")},
      {pkg + "package.cog", golden("package.cog")},
      {pkg + "plovet.plan", golden("plovet.plan")},
      {pkg + "lib/Challenge.hs",
       "{-# OPTIONS_GHC -Werror #-}\nmodule Challenge where\n\ntally :: [Int] -> [Int]\ntally xs = sort xs\n"},
      {pkg + "lib/Fixture/Go.hs", golden("Go.hs")},
  };
}

void expectFiles(const fs::path& root, const std::string& machine) {
  for (const auto& file : expectedFiles(machine))
    EXPECT_EQ(files::readFile(root / file.path).valueOr("<missing>"), file.text) << file.path;
}

TEST(DrillFixtureFiles, WrittenBuiltAndWrittenAgain) {
  World world;
  world.installWorkspaceRuntime();
  InWorld in(world);
  const std::string machine = world.machineDirectory().string();
  // The trailing slash is deliberate: the path checks below require that joining does not leave a
  // double slash.
  const std::string base = (world.root() / "base").string() + "/";
  const auto fixture = frobbits::materializeDrillFixture(base, machine, "drill-hs-101", drillById("drill-hs-101"));

  const fs::path root = world.root() / "base" / "drill-hs-101";
  EXPECT_EQ(fixture.fixtureRoot, root.string());
  EXPECT_EQ(fixture.fixtureAuthority, root.string() + "/f.wemble/f.quessels");
  EXPECT_EQ(fixture.fixtureTarget, "f");
  EXPECT_EQ(fixture.fixtureRepository, root.string() + "/f.wemble/f.skein/projects/fixture/src/fixture");
  EXPECT_EQ(fixture.fixtureVeyrinConfig, machine + "/veyrin.config");
  for (const auto& path : {fixture.fixtureRoot, fixture.fixtureAuthority, fixture.fixtureRepository,
                           fixture.fixtureVeyrinConfig})
    EXPECT_EQ(path.find("//"), std::string::npos) << path;
  expectFiles(root, machine);
  // Nothing else is written: no test-suite folder.
  EXPECT_FALSE(fs::exists(fs::path(fixture.fixtureRepository) / "cog"));
  // One materialisation makes three runtime runs, so the count is 6 after the second; a build
  // skipped because the files already exist would leave it at 3.
  EXPECT_EQ(world.calls().size(), 3u);

  // A second materialisation undoes a change, keeps a file added beside it and builds again.
  const fs::path challenge = fs::path(fixture.fixtureRepository) / "lib/Challenge.hs";
  ASSERT_TRUE(files::writeFileAtomic(challenge, "repaired\n").ok());
  ASSERT_TRUE(files::writeFileAtomic(challenge.parent_path() / "Extra.hs", "extra\n").ok());
  frobbits::materializeDrillFixture(base, machine, "drill-hs-101", drillById("drill-hs-101"));
  expectFiles(root, machine);
  EXPECT_EQ(files::readFile(challenge.parent_path() / "Extra.hs").valueOr(""), "extra\n");
  EXPECT_EQ(world.calls().size(), 6u);
}

TEST(DrillFixtureFiles, AFailingRuntimeRunRaisesItsOutput) {
  World world;
  world.installWorkspaceRuntime();
  world.queueReply("wemble-runtime", "built part\n", 3, "broke\n");
  InWorld in(world);
  try {
    frobbits::materializeDrillFixture((world.root() / "base").string(), world.machineDirectory().string(),
                                      "drill-hs-102", drillById("drill-hs-102"));
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // Each of the two outputs is followed by a line feed of its own, hence the blank line after
    // "built part" and the one at the end.
    EXPECT_EQ(std::string(e.what()), "fixture setup failed with exit 3\nbuilt part\n\nbroke\n\n");
  }
  // The later runs never started.
  EXPECT_EQ(world.calls().size(), 1u);
}

TEST(DrillFixtureFiles, AFloodOfErrorOutputDoesNotStallTheBuild) {
  World world;
  world.installWorkspaceRuntime();
  // One mebibyte is more than a pipe holds by default, so a parent that did not drain the error
  // output while the runtime runs would leave both sides waiting. The single queued reply serves
  // the first run; the count of 3 shows that the build went on after it.
  world.queueReply("wemble-runtime", "", 0, std::string(1 << 20, 'e'));
  InWorld in(world);
  const auto fixture = frobbits::materializeDrillFixture((world.root() / "base").string(),
                                                         world.machineDirectory().string(), "drill-hs-201",
                                                         drillById("drill-hs-201"));
  EXPECT_TRUE(fs::exists(fixture.fixtureRepository));
  EXPECT_EQ(world.calls().size(), 3u);
}

TEST(DrillFixtureFiles, StudyRunFolderName) {
  // The name keeps the first ten characters with the space and the slash turned into dashes, so
  // "drill fix/" becomes "drill-fix-", and a number stands for the rest. The result is thus a
  // single folder name.
  EXPECT_EQ(frobbits::shortRunName("drill fix/study 7"), "drill-fix--911380195");
}

}  // namespace
}  // namespace corvane::e2e
