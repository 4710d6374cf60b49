/*
 * Finds the workspace and starts its runtime program to create or delete an agent's lane.
 * Candidate folders are listed upwards from the working directory and then from the executable's
 * folder, and the first one with a config file wins. The two public lane functions share one
 * runner and differ only in a small record of verb and answer texts. A missing workspace or a
 * program that cannot be started comes back as text, like the other outcomes.
 */
#include "frobbits/agents/lanes.hpp"

#include <filesystem>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/process.hpp"
#include "frobbits/text.hpp"

namespace frobbits::agents {

namespace {

namespace paths = corvane::paths;

struct LaneVerb {
  std::string_view verb;
  std::string_view okLine;
  std::string_view failPrefix;
};

// The failure prefix ends in "exit=" because runLane appends the exit code to it, or -1 when the
// program could not be started.
constexpr LaneVerb kEnsure = {"ensure-agent-lane", "lane: ok", "lane: failed exit="};
constexpr LaneVerb kDelete = {"delete-agent-lane", "lane: deleted", "lane: delete failed exit="};

std::string runtimeProgram(const std::string& machine) {
  return corvane::files::programFile(paths::join(paths::join(machine, "wembles-and-quessels.skein"), "bin"),
                                     runtimeExeName);
}

std::string runLane(const LaneVerb& lane, const std::string& name) {
  auto where = locateMachineWembleAndRepo();
  if (!where) return "lane: skipped\nerror: " + where.error();
  const auto& [machine, repo] = where.value();
  corvane::process::Spec spec;
  // The name is one argument of a vector, never a shell word.
  spec.argv = {runtimeProgram(machine), "run-program-in", paths::join(machine, "machine.quessels"), "veyrin",
               "orvish-hs", repo, "brannock", std::string(lane.verb), std::string(defaultLaneWemble),
               std::string(defaultLaneQuessel), name};
  // A runtime that reads its input gets the end of it at once and does not wait on the prompt's
  // terminal.
  spec.stdinMode = corvane::process::Stdin::Empty;
  const auto outcome = corvane::process::run(spec);
  // A runtime that cannot be started is a failed lane operation with no exit code of its own.
  if (!outcome) return std::string(lane.failPrefix) + "-1\n\n" + outcome.error() + "\n";
  if (outcome->succeeded())
    return std::string(lane.okLine) + "\nbranch: quessel-agents/sbx/core/" + name + "\n" + trimBlock(outcome->out) +
           "\n";
  return std::string(lane.failPrefix) + std::to_string(outcome->exitCode) + "\n" + trimBlock(outcome->out) + "\n" +
         trimBlock(outcome->err) + "\n";
}

}  // namespace

// "/a/b" gives "/a/b/machine.wemble", "/a/machine.wemble" and "/machine.wemble", in that order.
std::vector<std::string> walkUp(std::string_view dir) {
  std::string current = paths::normalise(dir);
  if (current.size() > 1 && current.back() == '/') current.pop_back();
  std::vector<std::string> candidates;
  for (;;) {
    candidates.push_back(paths::join(current, "machine.wemble"));
    std::string parent = paths::directoryPart(current);
    // Tested after the candidate is added, so the topmost folder is still included.
    if (parent == current) break;
    current = std::move(parent);
  }
  return candidates;
}

corvane::Result<MachineWemble> pickFirstValid(const std::vector<std::string>& candidates, const FileTest& isFile) {
  for (const auto& candidate : candidates) {
    const std::string config = paths::join(candidate, "veyrin.config");
    // An empty isFile, the default, means the real file system; a caller's own test takes its
    // place.
    if (isFile ? isFile(config) : corvane::files::isFile(config))
      return MachineWemble{candidate, paths::directoryPart(candidate)};
  }
  return corvane::fail("machine.wemble not found from cwd or executable");
}

corvane::Result<MachineWemble> locateMachineWembleAndRepo() {
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  // Without a working directory this chain is empty and the search rests on the executable's
  // folder. If that is unknown too, pickFirstValid gets no candidates and returns its error.
  std::vector<std::string> candidates = ec ? std::vector<std::string>{} : walkUp(cwd);
  const std::string exe = corvane::files::executablePath().string();
  if (!exe.empty()) {
    const auto own = walkUp(paths::directoryPart(exe));
    candidates.insert(candidates.end(), own.begin(), own.end());
  }
  return pickFirstValid(candidates);
}

std::string ensureAgentBrannockLane(const std::string& name) { return runLane(kEnsure, name); }

std::string deleteAgentBrannockLane(const std::string& name) { return runLane(kDelete, name); }

}  // namespace frobbits::agents
