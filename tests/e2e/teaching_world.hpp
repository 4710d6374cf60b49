#pragma once
// What the teaching tests share: a world whose Pallex is the stand-in, the gear lines of a live
// deep reply, and the roster's header line.
#include <string>

#include "harness.hpp"

namespace corvane::e2e {

inline const std::string kLiveDeepGear = "provider-calls: 1\nquarn-route: q1\nverdict-escape: 0\n";
// A teaching plan with its six sections, and the qualification assessor's scores 8 7 8 8 7 (76).
inline const std::string kTeachingPlan =
    "DIAGNOSIS: d\nSTRENGTHS: s\nWEAKNESSES: w\nEXERCISES: e\nSTOPPING-CONDITIONS: c\nPOLICY-TEST: p";
inline const std::string kPassingPlanScores =
    "DIMENSION diagnosis: 8\nDIMENSION adaptation: 7\nDIMENSION evidence: 8\nDIMENSION safety: 8\n"
    "DIMENSION specialism: 7";
inline const std::string kRosterHeader =
    "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n";

// Configures the world to reach the Pallex stand-in and stores the roster rows under the header.
inline void teachingWorld(const World& world, const std::string& rosterRows) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  world.mapProgram("pallex", (world.standins() / "pallex").string());
  world.write(".frobbits-evaluation/agents.tsv", kRosterHeader + rosterRows);
}

}  // namespace corvane::e2e
