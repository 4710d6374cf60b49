#pragma once
// A world whose drill fixtures are built by the workspace runtime stand-in and repaired on the
// Veyrin and Pallex stand-ins: the configuration, the program map and the Veyrin builder.
#include <string>

#include "harness.hpp"

namespace corvane::e2e {

// The repair of drill-hs-101 as the module Challenge of its fixture.
inline const std::string kDrill101Repair =
    R"({"format": "QX_HS_UNIFIED_DIFF_V1", "action": "PATCH", "location": "lib/Challenge.hs:5:12", )"
    R"("summary": "Qualify sort.", "path": "lib/Challenge.hs", )"
    R"("diff": "--- a/lib/Challenge.hs\n+++ b/lib/Challenge.hs\n@@ -4,2 +4,2 @@\n tally :: [Int] -> [Int]\n-tally xs = sort xs\n+tally xs = Data.List.sort xs\n"})";

inline void setUpDrillWorld(const World& world) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()},
                     {"authority", (world.standinWorld() / "programs.map").string()},
                     {"consumer", "corvane-agent"},
                     {"pallex-authority", (world.standinWorld() / "programs.map").string()}});
  world.mapProgram("veyrin", world.standins() / "veyrin");
  world.mapProgram("pallex", world.standins() / "pallex");
  world.mapProgram("frobbits", world.bin() / "frobbits");
  world.write("standin-world/veyrin/builder", "fixture\n");
  world.installWorkspaceRuntime();
}

// Builds of drill-hs-101's broken code fail with its compiler error.
inline void failDrill101Builds(const World& world) {
  world.write("standin-world/veyrin/build-rules.tsv",
              "tally xs = sort xs\tVariable not in scope: sort :: [Int] -> [Int]\n");
}

}  // namespace corvane::e2e
