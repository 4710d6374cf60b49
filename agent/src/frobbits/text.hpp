#pragma once
// Frobbits.Text: the small text toolbox of the agent (trimming, joining, indenting, prefix and
// substring tests, answer clean-up) and the picking of the structured block out of a level-2
// seed report. Stores read their fields through trimBlock, reports show lists through
// commaList and indent sections with indentBlock, and the seed scoring compares answers through
// trimAnswer, normalizeAnswer and contains, so these rules are part of what is stored, printed
// and scored. All functions are pure and safe to call from any thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frobbits {

// Leading and trailing white space removed (the one white-space test of corvane::unicode).
std::string trimBlock(std::string_view text);
// Leading white space removed; trailing white space stays.
std::string trimLine(std::string_view text);
// Every line of the block with the prefix in front and a line feed after it.
std::string indentBlock(std::string_view prefix, std::string_view block);
// The block's lines: only a line feed ends a line, a carriage return stays in its line.
std::vector<std::string> blockLines(std::string_view block);
std::string joinWith(std::string_view separator, const std::vector<std::string>& items);
// "none" for no items, else the items joined with ", ".
std::string commaList(const std::vector<std::string>& items);
// Every code point replaced by its simple lower-case mapping.
std::string normalizeAnswer(std::string_view text);
// Every suffix, longest first, down to the empty text.
std::vector<std::string> tailsOf(std::string_view text);
bool prefixOf(std::string_view prefix, std::string_view text);
bool contains(std::string_view needle, std::string_view haystack);
bool containsPlain(std::string_view needle, std::string_view haystack);
// The answer on the first non-blank line of a reply, without a leading "<digits>." number.
std::string trimAnswer(std::string_view reply);

// Seed report blocks: a reply's block that begins at a "PHASE-INJECT:" line and holds the
// four markers, cut before a copied "Level-2 seed scenario " prompt line.
bool seedReportStructureOk(std::string_view text);
bool isRepeatedScenarioPrompt(std::string_view line);
std::vector<std::string> takeSeedReportBlock(std::span<const std::string> lines);
std::vector<std::string> candidateSeedBlocks(std::span<const std::string> lines);
std::optional<std::string> bestSeedBlock(const std::vector<std::string>& candidates);
std::optional<std::string> seedReportBlock(std::string_view report);
std::string trimReport(std::string_view report);

}  // namespace frobbits
