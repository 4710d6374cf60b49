#pragma once
// Frobbits.Scrapheap.Runtime: what every scrapheap command shares. The rank gate, the choice of
// an independent judge, the one-unit charge of a model turn, the Pallex turn itself held to
// the shallow live-evidence test, reading an evidence file back, and the comma list.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::scrapheap {

inline constexpr std::int64_t kScrapTurnBudget = 2;
inline constexpr std::string_view kScrapProfile = "raw/1";
inline constexpr std::string_view kScrapContext =
    "\nSCRAPHEAP CONTEXT: subsidised experimental work; distinguish hypotheses, evidence, and landed artifacts.";
inline constexpr std::string_view kScrapSpendPrefix = "scrapheap:";
inline constexpr std::int64_t kScrapTurnPrice = 1;

// The agent's profile when it is a Vadire; "<name> has not graduated to Vadire status" else.
corvane::Result<FrobbitOperator> loadScrapVadire(std::string_view name);
// The fittest Vadire other than the author (exact names), store order on ties; "no
// independent Vadire judge is available" when there is none.
corvane::Result<FrobbitOperator> loadScrapJudge(std::string_view author);
// (1 when "implementation-assessment" is one of the skills, else 0; the reliability).
std::pair<std::int64_t, std::int64_t> judgeFitness(const FrobbitOperator& profile);
// Less means "comes first": the greater fitness sorts first.
std::strong_ordering judgeOrder(const FrobbitOperator& a, const FrobbitOperator& b);
// Takes one unit from the wallet under "scrapheap:<label>" and logs it; the wallet after.
corvane::Result<std::int64_t> spendScrapTurn(std::string_view name, std::string_view label);
// One Pallex turn with the agent's policy block and the scrapheap context as the charge:
// (artifact, gear lines each ended by a line feed), or the failure or the offline report.
corvane::Result<std::pair<std::string, std::string>> runScrapPallexWith(const FrobbitOperator& profile, bool deep,
                                                                        const std::string& payload);
corvane::Result<std::pair<std::string, std::string>> runScrapPallex(const FrobbitOperator& profile,
                                                                    const std::string& payload);
corvane::Result<std::pair<std::string, std::string>> runScrapPallexDeep(const FrobbitOperator& profile,
                                                                        const std::string& payload);
// The whole text of an evidence file named by a ledger reference; a reference that names no
// file inside the evidence folder (a "/" or NUL in it, a folder) is "missing evidence file: "
// and the path.
corvane::Result<std::string> readScrapEvidence(std::string_view reference);
// Items between commas, untrimmed; a single trailing comma adds no empty item.
std::vector<std::string> splitCommas(std::string_view text);

}  // namespace frobbits::scrapheap
