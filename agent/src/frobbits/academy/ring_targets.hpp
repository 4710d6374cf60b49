#pragma once
// Frobbits.Academy.RingTargets: the fixed catalogue of the targets a ring study can run on,
// every compile drill, level-2 seed scenario and catalogue challenge restated in one shape with
// a content hash of its definition, and its CSV form for the report. Declared tiers are
// authored labels; observed difficulty is left to the report.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::academy {

struct RingTarget {
  std::string ringTargetId;
  std::string ringTargetFamily;
  std::string ringTargetLanguage;
  std::string ringTargetDeclaredTier;
  std::string ringTargetTierBasis;
  std::string ringTargetTitle;
  std::int64_t ringTargetSourceFiles = 0;
  std::int64_t ringTargetFaults = 0;
  std::string ringTargetInput;
  std::string ringTargetRequestedOutcome;
  std::vector<std::string> ringTargetExpected;
  std::vector<std::string> ringTargetForbidden;
  std::string ringTargetAssessor;
  std::string ringTargetContentHash;
  std::string ringTargetSimilarityCluster;
};

// The target with the content hash computed from identifier, family, language, declared tier,
// title, input, requested outcome, expected and forbidden phrases (as lines) and assessor.
RingTarget makeTarget(std::string id, std::string family, std::string language, std::string declaredTier,
                      std::string tierBasis, std::string title, std::int64_t sourceFiles, std::int64_t faults,
                      std::string input, std::string requestedOutcome, std::vector<std::string> expected,
                      std::vector<std::string> forbidden, std::string assessor, std::string similarityCluster);
RingTarget drillTarget(const CompileDrill& drill);
RingTarget seedTarget(const SeedScenario& scenario);
RingTarget challengeTarget(const Challenge& challenge);
// "Haskell" for the tracks "coding" and "compiler-assistant", else "Haskell codebase retrieval".
std::string challengeLanguage(const Challenge& challenge);
// The drills, then the level-2 seed scenarios, then the challenges, in their catalogue orders.
const std::vector<RingTarget>& ringTargets();
// The first entry whose identifier equals the text exactly.
std::optional<RingTarget> lookupRingTarget(std::string_view id);

// How a CSV value is written.
enum class CsvQuoting {
  // Always in double quotes, quotes doubled, a line feed written as a blank, a carriage return
  // left out: the targets file, whose texts are full of commas and quotes.
  Always,
  // Bare, unless the value holds a comma, a double quote, a CR or an LF; then in double quotes
  // with the quotes doubled and everything else kept, so any spreadsheet reads it back whole.
  WhenNeeded,
};
std::string csvField(std::string_view text, CsvQuoting quoting = CsvQuoting::Always);
// The header and one line per target, every field quoted.
std::string renderRingTargetsCsv(const std::vector<RingTarget>& targets);

}  // namespace frobbits::academy
