/*
 * Writes a small Haskell project to disk for one compile drill, builds it with the workspace
 * runtime and returns the paths a drill run needs. The text functions supply file contents,
 * materializeDrillFixture lays them out, and generateFixtureLifecycle then runs the runtime on the
 * written tree. Inside, a failed step throws; the entry points that return a Result wrap their
 * work in prepared, which turns the exception into failure text. File, module and folder names
 * occur both in the texts and in the path building, so the two must change together.
 */
#include "frobbits/fixtures.hpp"

#include <exception>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/process.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/drills/data.hpp"

namespace frobbits {

namespace {

namespace files = corvane::files;
namespace paths = corvane::paths;

std::string joinAll(std::string path, std::initializer_list<std::string_view> names) {
  for (auto name : names) path = paths::join(path, name);
  return path;
}

// Throws on a failed Result, as writeWhole does too, so materializeDrillFixture can list its steps
// without checking each one. An existing directory must count as success, because the project
// folder is requested again after its subfolders exist.
void makeDirectory(const std::string& dir) {
  if (auto made = files::ensureDirectory(dir); !made) throw std::runtime_error(made.error());
}

void writeWhole(const std::string& path, std::string_view text) {
  if (auto written = files::writeFileAtomic(path, text); !written) throw std::runtime_error(written.error());
}

// Runs `prepare`, turning whatever it throws into its failure text.
template <class T, class F>
corvane::Result<T> prepared(F prepare) {
  try {
    return prepare();
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception become failure text; anything else thrown passes
    // on to the caller.
    return corvane::fail(e.what());
  }
}

}  // namespace

// The exposed names must match the files written under lib, Challenge.hs and Fixture/Go.hs, and
// the pelvane entry must name the go function from fixtureGoSource.
std::string packageNut() {
  return "name: fixture\ndepends:\n  vessick\nexposes:\n  Challenge\n  Fixture.Go\npelvane: Fixture.Go.go\n";
}

std::string packageCog() {
  return "test-suite: fixture-cog\ntype: exitcode-stdio-1.0\nmain-is: CogMain.hs\nsource-dirs:\n  cog\ndepends:\n";
}

std::string fixturePlovetPlan() {
  return "sequence make\n"
         "plovet 01-prepare-verification.plovet --prepare-verification\n"
         "plovet 02-check.plovet --check\n"
         "plovet 03-object-check.plovet --object-check\n"
         "plovet 04-compile-skein.plovet --compile-skein\n"
         "plovet 05-cast.plovet --cast\n"
         "include install\n"
         "include test\n"
         "include documentation\n"
         "plovet 09-record-verification.plovet --record-verification\n"
         "\n"
         "sequence install\n"
         "plovet install-01-halt-project-bin.plovet --halt-project-bin\n"
         "plovet install-02-clean-project-bin.plovet --clean-project-bin\n"
         "plovet install-03-cabal-install.plovet --cabal-install\n"
         "plovet install-04-record-install.plovet --record-install\n"
         "\n"
         "sequence test\n"
         "plovet test-01-test.plovet --test\n"
         "plovet test-02-record-test.plovet --record-test\n"
         "\n"
         "sequence documentation\n"
         "plovet documentation-01-haddock.plovet --haddock\n"
         "plovet documentation-02-kestle.plovet --kestle\n"
         "plovet documentation-03-record-documentation.plovet --record-documentation\n";
}

// VerifiedRoute and RouteOptout can only come from the imported Vessick.Routes, so this module
// needs the vessick library listed in cabal.project to compile.
std::string fixtureGoSource() {
  return "module Fixture.Go where\n\nimport Vessick.Routes\n\nverifiedRoutes :: [VerifiedRoute]\nverifiedRoutes = []\n\n"
         "routeOptouts :: [RouteOptout]\nrouteOptouts = []\n\ngo :: String -> [String] -> IO String\n"
         "go _ _ = pure \"fixture\"\n";
}

std::string fixtureSkein() { return "name: fixture\nprojects-folder: projects\nbin-folder: bin\nskein-entry: fixture\n"; }

std::string fixtureSkeinProject() { return "packages:\n  fixture\\src\\fixture\n"; }

std::string fixtureCabalProject(std::string_view librarySource) {
  return "packages:\n  src/fixture\n  " + std::string(librarySource) + "\n";
}

// The name f declared here is the one generateFixtureLifecycle passes to run-program-in and
// DrillFixture carries as its target, so all three must agree.
std::string authorityText(std::string_view machineAuthority) {
  return "wemble f\nuse-wemble machine path=" + std::string(machineAuthority) +
         "\nquessel f root=f.skein cabal=f.skein/projects/fixture/cabal.project\n"
         "junction f machine:self libs=vessick bins=plovet,skein,dunmoor,plinx,kestle\n"
         "junction f machine:wembles-and-quessels bins=orvish-hs,wemble-runtime,tamsket\n";
}

std::string fixtureSource(std::string_view brokenCode) {
  std::string text = "{-# OPTIONS_GHC -Werror #-}\n";
  for (const std::string_view line : corvane::lineFeedLines(brokenCode)) {
    text += isPrefixOfText(std::string_view("module "), line) ? std::string_view("module Challenge where") : line;
    text += '\n';
  }
  return text;
}

// next moves pos past one code point, so the substr copies a multi-byte letter whole, and a
// multi-byte symbol becomes a single "-". Texts can collide: "a b" and "a/b" both give "a-b".
std::string safeName(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = corvane::utf8::next(text, pos);
    if (c == '-' || c == '_' || corvane::unicode::isAlphaNum(c)) out += text.substr(start, pos - start);
    else out += '-';
  }
  return out;
}

// The checksum covers the raw label, so labels that safeName or the cut makes alike usually still
// differ. The remainder keeps sum below 1000000007, so the multiplication cannot overflow 64 bits.
// For "a", 5381 * 33 + 97 = 177670 gives "a-177670"; an empty label gives "-5381".
std::string shortRunName(std::string_view label) {
  std::uint64_t sum = 5381;
  for (std::size_t pos = 0; pos < label.size();) sum = (sum * 33 + corvane::utf8::next(label, pos)) % 1000000007;
  return corvane::utf8::take(safeName(label), 10) + "-" + std::to_string(sum);
}

std::string fixtureMachineWemblePath() {
  const auto exe = files::executablePath();
  if (exe.empty()) throw std::runtime_error("cannot read the program's own path from /proc/self/exe");
  return fixtureMachineWemblePath(exe.string());
}

// /a/b/c/d/tool leads to /a/b/c/d/../../../machine.wemble, which the file system resolves to
// /a/machine.wemble if no folder on the way is a symbolic link.
std::string fixtureMachineWemblePath(std::string_view executablePath) {
  return paths::normalise(paths::join(paths::directoryPart(std::string(executablePath)), "../../../machine.wemble"));
}

std::string fixturesRootPath() { return joinAll(files::homeDirectory().string(), {".frobbits-evaluation", "fixtures"}); }

// Standard input is closed so the child cannot sit waiting for input. A child ended by a signal
// counts as failed even if its exit code reads 0.
void runFixtureCommand(const std::string& program, const std::vector<std::string>& args) {
  corvane::process::Spec spec;
  spec.argv.push_back(program);
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.stdinMode = corvane::process::Stdin::Closed;
  auto outcome = corvane::process::run(spec);
  if (!outcome) throw std::runtime_error(outcome.error());
  if (outcome->exitCode != 0 || outcome->signal != 0)
    throw std::runtime_error("fixture setup failed with exit " + std::to_string(outcome->exitCode) + "\n" +
                             outcome->out + "\n" + outcome->err + "\n");
}

// Compiling comes before casting, and the wemble path is refreshed last. A failing run throws, so
// the later ones do not start. The project tree and f.quessels must already be written, since the
// runs are given their paths.
void generateFixtureLifecycle(const std::string& runtime, const std::string& refreshFile, const std::string& workspace) {
  const std::string authority = paths::join(workspace, "f.quessels");
  const std::string tree = paths::join(workspace, "f.skein");
  runFixtureCommand(runtime, {"run-program-in", authority, "f", "skein", tree, "--compile-skein", tree, "fixture\\src\\fixture"});
  runFixtureCommand(runtime, {"run-program-in", authority, "f", "skein", tree, "--cast", tree, "fixture\\src\\fixture"});
  runFixtureCommand(runtime, {"refresh-wemble-path", refreshFile, workspace});
}

// Builds only once all texts are on disk. Nothing is removed beforehand: a second call with the
// same base and name overwrites these files and leaves any others in place, and a failure part way
// leaves what was written so far.
DrillFixture materializeDrillFixture(const std::string& base, const std::string& machine, const std::string& name,
                                     const CompileDrill& drill) {
  const std::string root = paths::normalise(paths::join(base, name));
  const std::string workspace = paths::join(root, "f.wemble");
  const std::string tree = paths::join(workspace, "f.skein");
  const std::string project = joinAll(tree, {"projects", "fixture"});
  const std::string repository = joinAll(project, {"src", "fixture"});
  const std::string refreshFile = joinAll(root, {"c.wemble", "c.quessels"});

  // This first call also has to create the folders above lib, since later writes go straight into
  // the repository, tree and workspace folders.
  makeDirectory(paths::join(repository, "lib"));
  writeWhole(joinAll(repository, {"lib", "Challenge.hs"}), fixtureSource(drill.drillBrokenCode));
  makeDirectory(joinAll(repository, {"lib", "Fixture"}));
  writeWhole(joinAll(repository, {"lib", "Fixture", "Go.hs"}), fixtureGoSource());
  writeWhole(paths::join(repository, "package.nut"), packageNut());
  writeWhole(paths::join(repository, "package.bolt"), "depends:\n  fixture\n");
  writeWhole(paths::join(repository, "package.cog"), packageCog());
  writeWhole(paths::join(repository, "plovet.plan"), fixturePlovetPlan());
  makeDirectory(project);
  writeWhole(paths::join(project, "cabal.project"),
             fixtureCabalProject(joinAll(machine, {"self.skein", "projects", "self", "vessick", "src", "vessick"})));
  writeWhole(paths::join(tree, "fixture.skein"), fixtureSkein());
  writeWhole(joinAll(tree, {"projects", "skein.project"}), fixtureSkeinProject());
  makeDirectory(paths::join(root, "c.wemble"));
  writeWhole(refreshFile, "wemble c\n");
  writeWhole(paths::join(workspace, "f.quessels"), authorityText(paths::join(machine, "machine.quessels")));
  generateFixtureLifecycle(files::programFile(joinAll(machine, {"wembles-and-quessels.skein", "bin"}), runtimeName),
                           refreshFile, workspace);
  return DrillFixture{root, paths::join(workspace, "f.quessels"), "f", repository, paths::join(machine, "veyrin.config")};
}

// Stops at the first failing drill and returns its text instead of the roots gathered so far;
// fixtures already built stay on disk.
corvane::Result<std::vector<std::string>> seedDrillFixtures() {
  return prepared<std::vector<std::string>>([] {
    const std::string home = fixturesRootPath();
    const std::string machine = fixtureMachineWemblePath();
    makeDirectory(home);
    std::vector<std::string> roots;
    for (const auto& drill : drills::compileDrills())
      roots.push_back(materializeDrillFixture(home, machine, drill.drillId, drill).fixtureRoot);
    return roots;
  });
}

// A run named "a" keeps its drills under runs/a-177670; repeating the same run name and drill
// reuses that folder.
corvane::Result<DrillFixture> prepareStudyDrillFixture(const std::string& runName, const CompileDrill& drill) {
  return prepared<DrillFixture>([&] {
    const std::string home = fixturesRootPath();
    const std::string machine = fixtureMachineWemblePath();
    const std::string run = joinAll(home, {"runs", shortRunName(runName)});
    makeDirectory(run);
    return materializeDrillFixture(run, machine, drill.drillId, drill);
  });
}

// Uses the same root as seedDrillFixtures, so it rewrites and rebuilds the fixture that seeding
// made for this drill.
corvane::Result<DrillFixture> preparePersistentDrillFixture(const CompileDrill& drill) {
  return prepared<DrillFixture>([&] {
    return materializeDrillFixture(fixturesRootPath(), fixtureMachineWemblePath(), drill.drillId, drill);
  });
}

std::string renderFixtureStatus(const std::vector<std::string>& paths) {
  std::string text = "fixtures: ok\ncount: " + std::to_string(paths.size()) + "\n";
  for (const auto& path : paths) text += "repo: " + path + "\n";
  return text;
}

}  // namespace frobbits
