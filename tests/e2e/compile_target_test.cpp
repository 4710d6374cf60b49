// The compile-target command against the manifest of a temporary world.
#include <gtest/gtest.h>

#include "frobbit/pallex_client.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Expected output when the manifest holds the built-in text and the command runs from its folder.
// Path values are joined onto ".frobbits-evaluation/" and not normalized, so a repository of
// "../.." prints as ".frobbits-evaluation/../..". The tests append one more newline, which the
// command prints after the report.
const std::string kDefaultReport =
    "compile-target: ok\n"
    "veyrin-config: .frobbits-evaluation/../../machine.wemble/veyrin.config\n"
    "veyrin-authority: (from config)\n"
    "veyrin-target: (from config)\n"
    "repository: .frobbits-evaluation/../..\n"
    "max-attempts: 3\n"
    "mode: ClosedLoop\n"
    "landing: auto\n"
    "implementation-ring-depth: 1\n"
    "implementation-iteration-max: 2\n"
    "scratch-dir: .frobbit-scratch/<repo-relative.hs>\n";

// One answer covers three states below: no manifest, a folder in the manifest's place, and a blank
// compile-repo value.
const std::string kUnavailable =
    "compile-target: unavailable\n"
    "note: set compile-veyrin-config and compile-repo in manifest.txt\n"
    "primary route: frobbits compile <operator>  or  frobbit --fix-compile-loop <veyrin.config> <repo>\n";

TEST(CompileTargetCommand, DefaultManifestInTheWorkingDirectory) {
  World world;
  world.write("w/frobbit.config", "");
  world.write("w/.frobbits-evaluation/manifest.txt", std::string(frobbit::frobbitsManifestText));
  // Words after the command name are ignored, so both argument lists must give the same report.
  for (const auto& args : {std::vector<std::string>{"compile-target"}, {"compile-target", "extra", "words"}}) {
    const auto r = world.run("corvane-agent", args, world.root() / "w");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDefaultReport + "\n");
  }
}

// The steps share one world and build on each other, so their order matters: first no
// configuration, then a configuration without a usable manifest.
TEST(CompileTargetCommand, ErrorAndUnavailableAnswersCreateNothing) {
  World world;
  world.write("w/.keep", "");
  const auto none = world.run("corvane-agent", {"compile-target"}, world.root() / "w");
  EXPECT_EQ(none.out, "compile-target: error\nfrobbit.config not found near executable or working directory\n");

  world.write("w/frobbit.config", "");
  EXPECT_EQ(world.run("corvane-agent", {"compile-target"}, world.root() / "w").out, kUnavailable + "\n");
  // Must stay ahead of the next step, which creates this folder itself.
  EXPECT_FALSE(world.pathExists("w/.frobbits-evaluation"));

  // create_directories makes a folder named manifest.txt, so the path exists but cannot be read as
  // a file.
  fs::create_directories(world.root() / "w/.frobbits-evaluation/manifest.txt");
  EXPECT_EQ(world.run("corvane-agent", {"compile-target"}, world.root() / "w").out, kUnavailable + "\n");
  // The folder has to go first, or the regular file of the same name could not be written.
  fs::remove_all(world.root() / "w/.frobbits-evaluation");
  // A value of only spaces and a tab counts as unset, and one missing value is enough to make the
  // target unavailable.
  world.write("w/.frobbits-evaluation/manifest.txt", "compile-veyrin-config: v\ncompile-repo:   \t\n");
  EXPECT_EQ(world.run("corvane-agent", {"compile-target"}, world.root() / "w").out, kUnavailable + "\n");
}

TEST(CompileTargetCommand, TheConfigurationBesideTheProgramWins) {
  World world;
  world.write("frobbit.config", "");
  world.write(".frobbits-evaluation/manifest.txt", std::string(frobbit::frobbitsManifestText));
  world.write("elsewhere/frobbit.config", "");
  world.write("elsewhere/.frobbits-evaluation/manifest.txt", "compile-veyrin-config: other\ncompile-repo: other\n");
  const auto r = world.run("corvane-agent", {"compile-target"}, world.root() / "elsewhere");
  // The configuration lies one level above the program's folder "app", and the "app/.." step stays
  // in the printed path, so the comparison needs it spelled the same way.
  const std::string root = world.root().string() + "/app/../.frobbits-evaluation/";
  EXPECT_NE(r.out.find("veyrin-config: " + root + "../../machine.wemble/veyrin.config\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("repository: " + root + "../..\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace corvane::e2e
