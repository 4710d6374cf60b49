#pragma once
// Frobbits.Fixtures: the drill fixture projects that compile drills run against. A fixture is a
// small generated project holding one drill's broken module inside the workspace layout, written
// under the fixtures root in the user's home directory and then built by three runs of the
// workspace runtime. The machine directory (three folders above the program's own folder, then
// "machine.wemble") supplies the runtime, the Veyrin configuration and the vessick library.
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

// One materialised fixture, as given to the compile loop.
struct DrillFixture {
  std::string fixtureRoot;
  std::string fixtureAuthority;     // <root>/f.wemble/f.quessels
  std::string fixtureTarget;        // always "f"
  std::string fixtureRepository;    // <root>/f.wemble/f.skein/projects/fixture/src/fixture
  std::string fixtureVeyrinConfig;  // <machine>/veyrin.config
};

// The texts of a fixture project; each line ends with a line feed.
std::string packageNut();
std::string packageCog();
std::string fixturePlovetPlan();
std::string fixtureGoSource();
std::string fixtureSkein();
std::string fixtureSkeinProject();
std::string fixtureCabalProject(std::string_view librarySource);
std::string authorityText(std::string_view machineAuthority);
// The drill's broken code as the module Challenge: a -Werror pragma first, and every line that
// begins "module " replaced whole by "module Challenge where".
std::string fixtureSource(std::string_view brokenCode);

// Whether the first sequence is a prefix of the second, element by element from the front; the
// empty sequence is a prefix of every sequence.
template <class Prefix, class Sequence>
bool isPrefixOfText(const Prefix& prefix, const Sequence& sequence) {
  auto p = std::begin(prefix);
  auto s = std::begin(sequence);
  for (; p != std::end(prefix); ++p, ++s)
    if (s == std::end(sequence) || !(*p == *s)) return false;
  return true;
}

// The file name of the workspace runtime; on this platform the bare name "wemble-runtime" is
// tried first.
inline constexpr std::string_view runtimeName = "wemble-runtime.exe";

// Letters and numbers of any script, "-" and "_" stay; every other character becomes "-".
std::string safeName(std::string_view text);
// The first ten characters of safeName of the label, "-", and a checksum of the whole label.
std::string shortRunName(std::string_view label);
// <program's folder>/../../../machine.wemble, normalised lexically (the ".." stay); nothing is
// tested for existence. The first form reads the program's own path.
std::string fixtureMachineWemblePath();
std::string fixtureMachineWemblePath(std::string_view executablePath);
// $HOME/.frobbits-evaluation/fixtures. Creates nothing.
std::string fixturesRootPath();

// Runs the program with the arguments; an exit status other than 0 throws the fixture setup
// failure ("fixture setup failed with exit <n>", the output, the error output), a program that
// cannot be started throws the start failure.
void runFixtureCommand(const std::string& program, const std::vector<std::string>& args);
// The three runtime runs that build a fixture's workspace, each after the previous succeeded.
void generateFixtureLifecycle(const std::string& runtime, const std::string& refreshFile, const std::string& workspace);
// Writes the fixture project of the drill under base/name and builds it; every failure throws.
DrillFixture materializeDrillFixture(const std::string& base, const std::string& machine, const std::string& name,
                                     const CompileDrill& drill);

// Makes the persistent fixture of every compile drill, in catalogue order; their roots, or the
// first failure's text.
corvane::Result<std::vector<std::string>> seedDrillFixtures();
// The fixture of one drill under <fixtures>/runs/<short run name>, or the failure's text.
corvane::Result<DrillFixture> prepareStudyDrillFixture(const std::string& runName, const CompileDrill& drill);
// The persistent fixture of one drill, or the failure's text.
corvane::Result<DrillFixture> preparePersistentDrillFixture(const CompileDrill& drill);

// "fixtures: ok", "count: <n>" and one "repo: <path>" line per path, each with a line feed.
std::string renderFixtureStatus(const std::vector<std::string>& paths);

}  // namespace frobbits
