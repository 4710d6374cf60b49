#pragma once
// The accelerator package's own command line: twelve words that create, show and edit named
// state files under "<repository root>/brannock/accelerators/<wemble>/<quessel>/<name>.json".
// `go` returns each report as one text; a refused name or a file-system failure raises
// AcceleratorError, which `go` lets pass.
#include <functional>
#include <string>
#include <vector>

#include "accelerator/state.hpp"
#include "corvane/core/result.hpp"
#include "corvane/core/route_records.hpp"

namespace accelerator {

using Words = std::vector<std::string>;

std::string go(const std::string& word, const Words& args);

// The largest slot count "init" accepts, so a typing slip cannot fill memory and disk.
inline constexpr std::int64_t kMaxInitSlots = 100000;

std::string cmdInit(const Words& args);
std::string cmdStatus(const Words& args);
std::string cmdPacket(const Words& args);
std::string cmdSetSlot(const Words& args);
std::string cmdAdvance(const Words& args);
std::string cmdSetAgent(const Words& args);
std::string cmdAttempt(const Words& args);
std::string cmdAccept(const Words& args);
std::string sampleStatus();

// The named state, or "missing accelerator state: <path>" or its decoding message.
corvane::Result<State> loadNamed(const std::string& wemble, const std::string& quessel, const std::string& name);
// Reads, changes, stamps and writes the named state in one locked update of its file, so a
// second command meanwhile cannot lose this change; a refused or failed command leaves the
// file as it was. "wrote <path>", or the missing or decoding message.
std::string updateNamed(const std::string& wemble, const std::string& quessel, const std::string& name,
                        const std::function<State(const State&)>& change);

std::vector<corvane::routes::VerifiedRoute> verifiedRoutes();
std::vector<corvane::routes::RouteOptout> routeOptouts();
const std::vector<std::string>& defaultAgents();

}  // namespace accelerator
