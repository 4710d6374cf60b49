#pragma once
// Frobbits.Workboard.Core: the codec of "workboard.tsv", the lifecycle row of every job under
// the evaluation root. One header line, one line of eight TAB-separated fields per row, and one
// final empty line. Readers skip blank lines, header lines and lines of the wrong field count;
// the next rewrite drops them. Every rewrite goes through the locked update of libs/core, so a
// crash or a second command never leaves a half-written or lost row.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The eight column names joined by TAB, without a line end.
extern const std::string workboardHeader;

// Every TAB, LF and CR becomes one blank; nothing is trimmed.
std::string tsvField(std::string_view text);
// n TABs give n + 1 fields, empty ones kept; the empty text gives no field at all.
std::vector<std::string> splitTabs(std::string_view text);
// The texts joined with single TABs, not cleaned.
std::string intercalateTabs(const std::vector<std::string>& fields);

std::string renderWorkboardRow(const WorkboardRow& row);
// A trimmed line that is empty or begins with "job-id" is skipped, as is a line of other than
// eight fields; otherwise the eight fields, each trimmed.
std::optional<WorkboardRow> parseWorkboardRow(std::string_view line);
// The whole file text of a row list: header, rows, final empty line.
std::string renderWorkboardText(const std::vector<WorkboardRow>& rows);
// With `dropped`, also the lines a rewrite would lose, as views into `text`: every line that is
// neither blank, nor the exact header, nor a row (a damaged header, a line of another field
// count, another tool's text). Rewriters keep them with `corvane::files::keepDroppedLines`.
std::vector<WorkboardRow> parseWorkboardText(std::string_view text, std::vector<std::string_view>* dropped = nullptr);
// Whether a line that gives no row is one a rewrite may drop without keeping it.
bool isDisposableStoreLine(std::string_view line, std::string_view header);

// The rows in file order; no file gives none; an unresolvable root gives its message. Anything
// but a regular file at the path throws "<path>: not a regular file".
corvane::Result<std::vector<WorkboardRow>> readWorkboardRows();
// Replaces "workboard.tsv" with the rows. The evaluation root must exist: no folder is made.
corvane::Result<void> writeWorkboardRows(const std::vector<WorkboardRow>& rows);
// Reads, changes and rewrites the rows under one lock on "workboard.tsv". `change` returns
// whether it changed anything (nothing is written when it did not) or a message that leaves
// the file as it was. Before a rewrite, the lines it drops go to "workboard.tsv.dropped".
corvane::Result<void> changeWorkboardRows(const std::function<corvane::Result<bool>(std::vector<WorkboardRow>&)>& change);

// The seed row of a job: id, status, five empty fields, "catalog-seed".
WorkboardRow catalogWorkboardRow(const WorldJob& job);

// The ledger codec's readStrict: the whole text of a file, CRLF read as LF, the file closed on
// return. A file that cannot be read is a file-system failure: it throws and ends the command.
std::string readFileStrict(const std::string& path);

}  // namespace frobbits::workboard
