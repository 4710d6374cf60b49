#pragma once
// Frobbits.Catalog: the world the agent starts from, compiled in: eighteen built-in jobs and
// six seed agents, the job kind that a job id implies, the words that stand for a rank in files
// and reports, the 21 benchmark challenges with their suites, arenas and morphism kinds, and
// the three coding bounties with their plan steps. Constant; nothing here reads or writes a file.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Challenges. Every one has the seed "seed:<id>:v1", the maximum score 100 and a rubric whose
// entries ("<points> <criterion>") add up to 100, heaviest first.
// "code-hs-001" to "code-hs-003", then the graduated ones: 15, track "coding".
const std::vector<Challenge>& codingChallenges();
// "code-hs-004" to "code-hs-015".
const std::vector<Challenge>& graduatedHaskellChallenges();
// 3, track "compiler-assistant".
const std::vector<Challenge>& compilerAssistantChallenges();
// 3, track "intelligence-retrieval".
const std::vector<Challenge>& retrievalChallenges();
// Coding, then compiler-assistant, then retrieval: 21, made once on first use.
const std::vector<Challenge>& allChallenges();
// A graduated challenge: track "coding", seed "seed:<id>:v1", maximum 100, the rest as given.
Challenge haskellChallenge(std::string id, std::int64_t band, std::int64_t budget, std::string title,
                           std::string prompt, std::vector<std::string> evidence, std::vector<std::string> scoring);

// An (id, description) pair of the short category lists.
using NamedCategory = std::pair<std::string, std::string>;
const std::vector<NamedCategory>& benchmarkSuites();
const std::vector<NamedCategory>& gameArenas();
const std::vector<NamedCategory>& morphismKinds();

// The coding bounties, in catalogue order.
const std::vector<VadireBounty>& vadireBounties();
// The bounty with exactly that id (case-sensitive), or none. The one bounty scan: callers that
// need a bounty by id come here.
std::optional<VadireBounty> lookupVadireBounty(std::string_view bountyId);
// The plan steps of a bounty, by its id alone; an id that names no bounty gets four generic
// steps. Never empty.
std::vector<std::string> bountyWorkflowSteps(const VadireBounty& bounty);

}  // namespace frobbits
