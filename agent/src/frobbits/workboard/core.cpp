/*
 * Converts the workboard between its tab-separated text and rows, and reads, replaces or changes
 * the whole file. changeWorkboardRows is the path for read-modify-write: inside one locked update
 * it parses the contents, lets a callback edit the rows and renders them again. An unresolvable
 * path or a callback's refusal comes back as a failed result, while file-system trouble throws.
 */
#include "frobbits/workboard/core.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workboard {

namespace {

corvane::Result<std::string> workboardPath() { return frobbit::frobbitsWorkboardPath(); }

// The writer makes no folder: a missing evaluation root is a file-system failure.
void requireFolderOf(const std::string& path) {
  const std::string dir = corvane::paths::directoryPart(path);
  if (!corvane::files::isDirectory(dir)) throw std::runtime_error("cannot write " + path + ": No such file or directory");
}

}  // namespace

const std::string workboardHeader = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes";

std::string tsvField(std::string_view text) { return workflow::store::workflowField(text); }

std::vector<std::string> splitTabs(std::string_view text) {
  // Empty text gives no fields at all, not one empty field.
  if (text.empty()) return {};
  return workflow::store::splitOn('\t', text);
}

std::string intercalateTabs(const std::vector<std::string>& fields) { return workflow::store::joinOn('\t', fields); }

std::string renderWorkboardRow(const WorkboardRow& row) {
  // The order of the fields is the file format: parseWorkboardRow here and the row view and writer
  // of the board context rely on the same eight positions.
  return intercalateTabs({tsvField(row.rowJobId), tsvField(row.rowStatus), tsvField(row.rowUpdated),
                          tsvField(row.rowOperator), tsvField(row.rowResultRef), tsvField(row.rowEvidenceRef),
                          tsvField(row.rowQuarnJobId), tsvField(row.rowNotes)});
}

std::optional<WorkboardRow> parseWorkboardRow(std::string_view line) {
  const std::string_view trimmed = corvane::trimView(line);
  if (trimmed.empty() || trimmed.starts_with("job-id")) return std::nullopt;
  // The untrimmed line is split, so tabs at its end still count: "j1", a tab, "open" and six more
  // tabs make eight fields, the last six empty.
  auto f = splitTabs(line);
  if (f.size() != 8) return std::nullopt;
  for (auto& field : f) field = trimBlock(field);
  return WorkboardRow{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                      std::move(f[4]), std::move(f[5]), std::move(f[6]), std::move(f[7])};
}

std::string renderWorkboardText(const std::vector<WorkboardRow>& rows) {
  std::string text = workboardHeader + "\n";
  for (const auto& row : rows) {
    text += renderWorkboardRow(row);
    text += '\n';
  }
  // The board context's commit writes the same header, rows and closing empty line, so the two
  // must change together.
  text += '\n';
  return text;
}

bool isDisposableStoreLine(std::string_view line, std::string_view header) {
  const std::string_view trimmed = corvane::trimView(line);
  // Stricter than the row parser, which skips whatever starts with "job-id": a header with other
  // columns is no row, yet it is reported as dropped rather than thrown away.
  return trimmed.empty() || trimmed == header;
}

// The views put into dropped point into text, so they must be used before that text changes or
// goes away.
std::vector<WorkboardRow> parseWorkboardText(std::string_view text, std::vector<std::string_view>* dropped) {
  std::vector<WorkboardRow> rows;
  for (const std::string_view line : corvane::lineFeedLines(text)) {
    if (auto row = parseWorkboardRow(line)) rows.push_back(std::move(*row));
    else if (dropped && !isDisposableStoreLine(line, workboardHeader)) dropped->push_back(line);
  }
  return rows;
}

corvane::Result<std::vector<WorkboardRow>> readWorkboardRows() {
  auto path = workboardPath();
  if (!path) return corvane::fail(path.error());
  auto exists = corvane::files::regularFileOrMissing(path.value());
  if (!exists) throw std::runtime_error(exists.error());
  if (!exists.value()) return std::vector<WorkboardRow>{};
  return parseWorkboardText(readFileStrict(path.value()));
}

// Replaces the whole board with the given rows without looking at what it holds, so a row missing
// from the argument is lost. Use changeWorkboardRows when the new rows depend on the current ones.
corvane::Result<void> writeWorkboardRows(const std::vector<WorkboardRow>& rows) {
  auto path = workboardPath();
  if (!path) return corvane::fail(path.error());
  requireFolderOf(path.value());
  if (auto written = corvane::files::writeFileAtomic(path.value(), renderWorkboardText(rows)); !written)
    throw std::runtime_error(written.error());
  return corvane::success();
}

// The callback returns true to have its rows written, false to leave the file alone, or a failure
// to refuse, whose message reaches the caller.
corvane::Result<void> changeWorkboardRows(
    const std::function<corvane::Result<bool>(std::vector<WorkboardRow>&)>& change) {
  auto path = workboardPath();
  if (!path) return corvane::fail(path.error());
  requireFolderOf(path.value());
  // Messages of `change` are expected outcomes; everything else the update reports is the file system's.
  std::optional<std::string> refused;
  bool leftAlone = false;
  auto updated = corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> corvane::Result<void> {
    std::vector<std::string_view> dropped;
    auto rows = parseWorkboardText(contents, &dropped);
    auto changed = change(rows);
    if (!changed) {
      refused = changed.error();
      return corvane::fail(changed.error());
    }
    if (changed.value()) {
      // Must come before contents is assigned, since the dropped views point into contents. A
      // failure here ends the update before the new text is set.
      if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept) return kept;
      contents = renderWorkboardText(rows);
    } else if (!corvane::files::pathExists(path.value())) {
      // Nothing to write, and no empty file may appear in its place.
      leftAlone = true;
      // This failure only makes the update stop; leftAlone turns it into success below.
      return corvane::fail("unchanged");
    }
    return corvane::success();
  });
  // Both flags are tested before updated, which also holds a failure in these two cases and would
  // otherwise throw for an expected outcome.
  if (refused) return corvane::fail(*refused);
  if (leftAlone) return corvane::success();
  if (!updated) throw std::runtime_error(updated.error());
  return corvane::success();
}

WorkboardRow catalogWorkboardRow(const WorldJob& job) {
  // Only the id, the job's own status and the note are filled in; time, operator and references
  // stay empty.
  return WorkboardRow{job.jobId, job.jobStatus, "", "", "", "", "", "catalog-seed"};
}

std::string readFileStrict(const std::string& path) { return workflow::store::readStrict(path); }

}  // namespace frobbits::workboard
