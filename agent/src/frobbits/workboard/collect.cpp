/*
 * Extracts the readable "output" value from the text a batch job returned and lays out the reports
 * of a dispatch around it. quarnResultOutput picks the line, quotedJsonValue finds where the value
 * starts and jsonStringPrefix decodes it. Both the command report and the gearbox text reach that
 * chain through collectedBlock, so a change to an entry's layout shows in both.
 */
#include "frobbits/workboard/collect.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/text.hpp"

namespace frobbits::workboard {

std::string jsonStringPrefix(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') break;
    // A backslash that is the last character has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 == text.size()) {
      value += c;
      continue;
    }
    // Stepping over the escaped character here keeps an escaped quote from ending the value: a\"b"
    // gives a"b, and a\tb" keeps both the backslash and the t.
    const char next = text[++i];
    if (next == 'n') value += '\n';
    else if (next == '"' || next == '\\') value += next;
    else {
      value += '\\';
      value += next;
    }
  }
  return value;
}

std::optional<std::string> quotedJsonValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Searching only after the colon skips the quotes around the key, so "output": "done" gives
  // done.
  const std::size_t quote = line.find('"', colon + 1);
  if (quote == std::string_view::npos) return std::nullopt;
  return jsonStringPrefix(line.substr(quote + 1));
}

std::optional<std::string> quarnResultOutput(std::string_view collected) {
  for (const std::string_view line : corvane::lineFeedLines(collected))
    if (line.find("\"output\":") != std::string_view::npos) return quotedJsonValue(line);
  return std::nullopt;
}

namespace {

// Every collected entry, each followed by an empty line.
std::string collectedBlock(const frobbit::QuarnBatchResult& result) {
  std::string block;
  for (const auto& entry : result.quarnBatchCollected) block += renderWorkboardCollected(entry) + "\n";
  return block;
}

std::string indentedWork(const frobbit::QuarnBatchResult& result) {
  return indentBlock("  ", result.quarnBatchWorkReport) + "\n";
}

}  // namespace

std::string renderCollectedOutput(std::string_view collected) {
  // An empty output string still counts as a value; the trimmed text is used only when no value
  // was found.
  if (auto output = quarnResultOutput(collected)) return *output;
  return trimBlock(collected);
}

std::string renderWorkboardCollected(const frobbit::CollectedJob& entry) {
  const auto& [jobId, quarnJobId, collected] = entry;
  return "  " + jobId + " quarn=" + quarnJobId + "\n    " + renderCollectedOutput(collected) + "\n";
}

std::string renderWorkboardDispatch(std::int64_t requested, const std::vector<WorldJob>& selected,
                                    const corvane::Result<frobbit::QuarnBatchResult>& outcome) {
  std::vector<std::string> ids;
  ids.reserve(selected.size());
  for (const auto& job : selected) ids.push_back(job.jobId);
  // Built before the outcome is looked at, so a failed dispatch still names the jobs that were
  // selected.
  const std::string head = "requested-jobs: " + std::to_string(requested) + "\nselected-jobs: " + commaList(ids) + "\n";
  if (!outcome) return "workboard-dispatch: failed\n" + head + "error: " + outcome.error() + "\n";
  return "workboard-dispatch: ok\n" + head + "quarn-work:\n" + indentedWork(outcome.value()) + "results:\n" +
         collectedBlock(outcome.value()) + "\n";
}

std::string dispatchGearboxText(const frobbit::QuarnBatchResult& result) {
  return "provider: quarn:batch-components/1\nquarn-work:\n" + indentedWork(result) + "collected:\n" +
         collectedBlock(result) + "\n";
}

}  // namespace frobbits::workboard
