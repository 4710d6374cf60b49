#pragma once
// Frobbits.Agents.Lanes: every persisted agent's workspace lane, the branch
// "quessel-agents/sbx/core/<name>" that the workspace runtime creates and deletes. The workspace
// is the nearest "machine.wemble" folder holding a "veyrin.config" file, searched upwards from
// the working directory and then from the program's own folder. A lane operation never fails:
// it returns a short outcome text that the calling command prints.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/fixtures.hpp"

namespace frobbits::agents {

inline constexpr std::string_view defaultLaneWemble = "sbx";
inline constexpr std::string_view defaultLaneQuessel = "core";
// The runtime's file name, the one the drill fixtures start too.
inline constexpr std::string_view runtimeExeName = runtimeName;

// The machine directory M ("<workspace>/machine.wemble") and the repository directory R, its parent.
struct MachineWemble {
  std::string machine;
  std::string repo;
  bool operator==(const MachineWemble&) const = default;
};

// "<dir>/machine.wemble" for the (normalised) folder and each of its ancestors, nearest first;
// "/" is its own parent, and a relative path ends at ".".
std::vector<std::string> walkUp(std::string_view dir);
// The first candidate holding a regular file "veyrin.config" (as `isFile` tells), or
// "machine.wemble not found from cwd or executable".
using FileTest = std::function<bool(const std::string& path)>;
corvane::Result<MachineWemble> pickFirstValid(const std::vector<std::string>& candidates, const FileTest& isFile = {});
// The working directory's chain, then the chain of the program's folder.
corvane::Result<MachineWemble> locateMachineWembleAndRepo();

// "lane: ok" / "lane: deleted", the branch and the runtime's trimmed output; or the failure
// line with the exit code, the trimmed output and the trimmed error; or "lane: skipped" and the
// location's error (no line end) when there is no workspace.
std::string ensureAgentBrannockLane(const std::string& name);
std::string deleteAgentBrannockLane(const std::string& name);

}  // namespace frobbits::agents
