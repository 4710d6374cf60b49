#pragma once
// Frobbits.Seeds.Run: the seed benchmark commands that put the catalogue to Pallex: the level-1
// run, the level-2 run over every scenario or one, the forked shallow-versus-deep comparison
// and the soft comparison, which also lands an evaluation record. Each returns its report.
#include <string>
#include <string_view>

namespace frobbits::seeds {

std::string seedRunLevel1();
std::string seedRunLevel2();
// The scenario whose number, as a plain decimal numeral, equals the selector exactly; any
// other selector ("03", "+3", " 3") runs nothing and gives the unknown-scenario text.
std::string seedRunLevel2Only(std::string_view selector);
// Every shallow job, then every deep job, both forked; each side folded to its first error.
std::string seedCompareLevel2();
// Both sides in this thread, the judge over the scenarios both answered, the report, a line
// feed and the landing text of its "evaluations.log" record.
std::string seedCompareLevel2Soft();

}  // namespace frobbits::seeds
