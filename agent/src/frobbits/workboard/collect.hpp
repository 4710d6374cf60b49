#pragma once
// Frobbits.Workboard.Collect, the reading of a collected batch result: the "output" value
// that Quarn returns inside a JSON text, pulled out by a rule over lines and characters
// rather than a JSON parse; and the texts of one batch dispatch (its command report, its
// gearbox text and the entry of each collected job). Pure: nothing here touches a file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/quarn_batch.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The string value that follows an opening double quote: up to the next unescaped quote or the
// end; \n, \" and \\ are decoded, any other backslash stays with the character after it.
std::string jsonStringPrefix(std::string_view afterQuote);
// The value after the first double quote after the first colon of the line.
std::optional<std::string> quotedJsonValue(std::string_view line);
// quotedJsonValue of the first line holding "output": (later lines are never tried).
std::optional<std::string> quarnResultOutput(std::string_view collected);

// The "output" value exactly when there is one, else the whole collected text trimmed.
std::string renderCollectedOutput(std::string_view collected);
// "  <job> quarn=<quarn job>" and "    <readable result>", each with a line feed.
std::string renderWorkboardCollected(const frobbit::CollectedJob& entry);
// The command report of a dispatch: "workboard-dispatch: ok" with the work report and every
// collected job, or the four lines of "workboard-dispatch: failed" with the batch's message.
std::string renderWorkboardDispatch(std::int64_t requested, const std::vector<WorldJob>& selected,
                                    const corvane::Result<frobbit::QuarnBatchResult>& outcome);
// The gearbox text of a dispatch record: the provider, the work report and the collected jobs.
std::string dispatchGearboxText(const frobbit::QuarnBatchResult& result);

}  // namespace frobbits::workboard
