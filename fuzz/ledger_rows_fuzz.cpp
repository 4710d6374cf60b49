// The ledger row parsers: the board, the roster, the submitted jobs and the repair memory. A
// rewrite normalises a store (fields trimmed, TAB, LF and CR in them turned into blanks), so a
// second rewrite of what the first wrote changes nothing and keeps every row; the board
// context's views read every line as the row parser does.
#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/text.hpp"
#include "frobbits/memory/writeback.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace frobbits;
  using corvane::fuzz::require;
  const std::string_view text = corvane::fuzz::textOf(data, size);

  std::vector<std::string_view> dropped;
  const auto rows = workboard::parseWorkboardText(text, &dropped);
  const std::string once = workboard::renderWorkboardText(rows);
  const auto reread = workboard::parseWorkboardText(once);
  require(reread.size() == rows.size(), "a rewritten board keeps every row");
  require(workboard::renderWorkboardText(reread) == once, "a second rewrite of the board changes nothing");
  for (const std::string_view line : dropped)
    require(line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size(),
            "dropped lines are views into the text read");

  const auto profiles = workboard::parseOperatorProfilesText(text, &dropped);
  const std::string roster = workboard::renderOperatorProfilesText(profiles);
  const auto rereadProfiles = workboard::parseOperatorProfilesText(roster);
  require(rereadProfiles.size() == profiles.size(), "a rewritten roster keeps every profile");
  require(workboard::renderOperatorProfilesText(rereadProfiles) == roster,
          "a second rewrite of the roster changes nothing");

  for (const std::string_view line : corvane::lineFeedLines(text)) {
    // The board context's views read a line exactly as the row parser does.
    const auto parsed = workboard::parseWorkboardRow(line);
    const auto view = workboard::viewWorkboardRow(line);
    require(parsed.has_value() == view.has_value() && parsed.has_value() == workboard::isWorkboardRowLine(line),
            "the views take the lines the parser takes");
    if (parsed) require(view->owned() == *parsed, "a row view holds the parsed fields");
    (void)workboard::parseWorldJob(line);
    if (auto repair = memory::parseRepairRow(line)) {
      const std::string row = memory::renderRepairRow(repair->second, repair->first);
      require(memory::parseRepairRow(std::string_view(row).substr(0, row.size() - 1)).has_value(),
              "a rendered repair row reads");
    }
  }
  return 0;
}
