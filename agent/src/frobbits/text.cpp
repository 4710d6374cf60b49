/*
 * Trims, splits, joins and compares text on top of the corvane helpers, and cuts the structured
 * block out of a scenario reply. For the cutting, trimReport asks seedReportBlock, which splits
 * the reply into lines, finds a start line, runs to the next copied prompt line and tests the
 * joined text for the markers. Without a passing block the whole reply is used.
 */
#include "frobbits/text.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbits {

namespace utf8 = corvane::utf8;

std::string trimBlock(std::string_view s) { return corvane::trim(s); }
std::string trimLine(std::string_view s) { return corvane::trimStart(s); }

std::vector<std::string> blockLines(std::string_view block) {
  // The views are copied into strings of their own, so the result may outlive `block`.
  const auto views = corvane::lineFeedLines(block);
  return {views.begin(), views.end()};
}

std::string indentBlock(std::string_view prefix, std::string_view block) {
  std::string out;
  // A last line without a line feed gains one: "a\nb" with a prefix of two blanks becomes "  a\n
  // b\n".
  for (const auto& line : blockLines(block)) out.append(prefix).append(line).push_back('\n');
  return out;
}

std::string joinWith(std::string_view separator, const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

std::string commaList(const std::vector<std::string>& items) {
  return items.empty() ? std::string("none") : joinWith(", ", items);
}

std::string normalizeAnswer(std::string_view s) { return corvane::unicode::toLower(s); }

std::vector<std::string> tailsOf(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < s.size(); utf8::next(s, pos)) out.emplace_back(s.substr(pos));
  // The loop stops at the end of the text, so the empty suffix is added here: "ab" gives "ab", "b"
  // and "", and an empty text gives one empty entry.
  out.emplace_back();
  return out;
}

bool prefixOf(std::string_view prefix, std::string_view s) { return corvane::isPrefixOf(prefix, s); }
// The needle comes first; swapped arguments still compile but reverse the test.
bool contains(std::string_view needle, std::string_view haystack) { return corvane::contains(needle, haystack); }
bool containsPlain(std::string_view needle, std::string_view haystack) { return contains(needle, haystack); }

std::string trimAnswer(std::string_view reply) {
  std::string_view line = corvane::trimStartView(reply);
  line = line.substr(0, line.find('\n'));
  const auto stop = line.find('.');
  // Without a dot, or with nothing before it, there is no number to remove. For "7. Paris" the dot
  // is at 1, the loop finds only digits before it, and "Paris" is returned; "St. Paul" stays
  // whole.
  if (stop == std::string_view::npos || stop == 0) return std::string(line);
  for (std::size_t i = 0; i < stop; ++i)
    if (line[i] < '0' || line[i] > '9') return std::string(line);
  return corvane::trimStart(line.substr(stop + 1));
}

namespace {

constexpr std::string_view kMarkers[] = {"PHASE-INJECT:", "INNER-REPORTS:", "PHASE-COALESCE:", "FINAL:"};
// Must equal the first entry of kMarkers, as a block starts at that label and is then tested for
// it.
constexpr std::string_view kBlockStart = "PHASE-INJECT:";
constexpr std::string_view kScenarioPrompt = "Level-2 seed scenario ";

bool isBlockStart(std::string_view line) { return prefixOf(kBlockStart, corvane::trimStartView(line)); }

// The lines from `from` up to, not including, the first scenario prompt line after it.
std::size_t blockEnd(std::span<const std::string> lines, std::size_t from) {
  // Starting one past `from` keeps the start line in its block and makes the result greater than
  // `from`, so callers move forward. `from` must be a valid index, which is why
  // takeSeedReportBlock handles empty input first.
  std::size_t i = from + 1;
  while (i < lines.size() && !isRepeatedScenarioPrompt(lines[i])) ++i;
  return i;
}

std::string joinBlock(std::span<const std::string> lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out.append(lines[i]).push_back('\n');
  return out;
}

}  // namespace

// Case counts, but the markers may stand anywhere and in any order.
bool seedReportStructureOk(std::string_view s) {
  for (auto marker : kMarkers)
    if (!contains(marker, s)) return false;
  return true;
}

bool isRepeatedScenarioPrompt(std::string_view line) { return prefixOf(kScenarioPrompt, corvane::trimStartView(line)); }

std::vector<std::string> takeSeedReportBlock(std::span<const std::string> lines) {
  if (lines.empty()) return {};
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(blockEnd(lines, 0))};
}

std::vector<std::string> candidateSeedBlocks(std::span<const std::string> lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (isBlockStart(lines[i])) out.push_back(joinBlock(lines, i, blockEnd(lines, i)));
  return out;
}

std::optional<std::string> bestSeedBlock(const std::vector<std::string>& candidates) {
  for (const auto& c : candidates)
    if (seedReportStructureOk(c)) return c;
  return std::nullopt;
}

// The same answer as bestSeedBlock(candidateSeedBlocks(lines)), in one pass: the later
// candidates of a stretch between scenario prompt lines are tails of its first candidate, so
// they can pass only when the first one does, and only first candidates need testing.
std::optional<std::string> seedReportBlock(std::string_view report) {
  const auto lines = blockLines(report);
  std::size_t i = 0;
  while (i < lines.size()) {
    if (!isBlockStart(lines[i])) {
      ++i;
      continue;
    }
    const std::size_t end = blockEnd(lines, i);
    auto block = joinBlock(lines, i, end);
    if (seedReportStructureOk(block)) return block;
    // Continues at the prompt line that ended the failed block, or past the last line, which ends
    // the loop.
    i = end;
  }
  return std::nullopt;
}

std::string trimReport(std::string_view report) {
  if (auto block = seedReportBlock(report)) return trimBlock(*block);
  return trimBlock(report);
}

}  // namespace frobbits
