#pragma once
// Frobbits.Catalog: the world the agent starts from, compiled in: eighteen built-in jobs and
// six seed agents, the job kind that a job id implies, and the words that stand for a rank in
// files and reports. Constant; nothing here reads or writes a file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits {

// The built-in jobs in catalogue order, every one "open".
const std::vector<WorldJob>& jobs();
// The seed agents in roster order.
const std::vector<FrobbitOperator>& seedAgents();

// "pacing-compiler" (drill-), "pacing-coding" (bounty-), "pacing-assessment" (assessment-),
// "pacing-seed" (job-seed-), else "production"; case-sensitive prefixes, first match wins.
std::string jobKind(std::string_view jobId);
// "frobbit", "vadire" (also "corvane-agent") and "pre-frobbit", exactly; nothing is trimmed.
std::optional<Rank> parseRank(std::string_view word);
std::string renderRank(Rank rank);
// The skills of the first catalogue job with that id, or none.
std::vector<std::string> catalogJobSkills(std::string_view jobId);

}  // namespace frobbits
