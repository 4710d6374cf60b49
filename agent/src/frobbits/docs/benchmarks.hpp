#pragma once
// Frobbits.Docs.Benchmarks: the fixed texts that describe the benchmark suites, the challenge
// rubric and the challenge catalogues. Each is built from the catalogue once per process.
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/catalog.hpp"

namespace frobbits::docs {

const std::string& benchmarksText();
const std::string& challengeRubricText();
const std::string& challengesText();
const std::string& codingChallengesText();
const std::string& compilerChallengesText();
const std::string& retrievalChallengesText();

// "  <name>: <description>", no line feed.
std::string renderNamed(const NamedCategory& entry);
// "  <id> [<track>] <title> band=<b> budget=<n> max-score=<m>", no line feed.
std::string renderChallengeSummary(const Challenge& challenge);
// Eight lines, each ended by a line feed: the heading line, then seed, budget, max-score,
// band, prompt, evidence and scoring, lists shown through commaList.
std::string renderChallengeDetail(const Challenge& challenge);

// The builders behind the texts, over any list: the fixed lines (each ended by a line feed),
// then one line per suite or summary, or one detail block per challenge with an empty line
// after it.
std::string benchmarksTextOf(const std::vector<NamedCategory>& suites);
std::string challengesTextOf(const std::vector<Challenge>& challenges);
std::string challengeDetailsText(std::string_view fixedLines, const std::vector<Challenge>& challenges);

}  // namespace frobbits::docs
