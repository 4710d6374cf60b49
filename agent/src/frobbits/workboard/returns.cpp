/*
 * Renders the workboard for reading and sends assigned jobs out as one batch. The returns view
 * makes the board ready, reads its rows, keeps those with a terminal status and renders each as a
 * block. For each block the row's result reference is resolved to a short summary, which may mean
 * opening a bundle file under the evaluation root. A reference that cannot be resolved is shown as
 * its own text, so one bad row does not stop the view.
 */
#include "frobbits/workboard/returns.hpp"

#include <array>
#include <filesystem>
#include <optional>

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits::workboard {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kExcerpt = 160;
constexpr std::size_t kStatusSummary = 200;

// The match is exact and case-sensitive; "open" and "assigned" are not in the list, so such rows
// stay out of the returns view.
bool isTerminal(std::string_view status) {
  static constexpr std::array<std::string_view, 5> terminal = {"completed", "returned", "blocked", "failed", "done"};
  for (auto t : terminal)
    if (status == t) return true;
  return false;
}

// The bundle file a reference names: the part after "returns/" (or "returns" and a backslash)
// inside the root's "returns" folder. A reference that resolves anywhere else, through ".."
// or a symbolic link, names no bundle: a stored reference must never show other files.
std::optional<fs::path> bundleFile(const std::string& root, std::string_view ref) {
  const fs::path dir = fs::path(root) / "returns";
  // Both accepted prefixes, "returns/" and "returns\", are 8 characters long. The caller must have
  // checked for one of them, because substr throws on a reference shorter than that.
  const fs::path candidate = dir.string() + "/" + std::string(ref.substr(8));
  std::error_code ec;
  // The test follows symbolic links, so a link to a regular file passes here and is judged by its
  // real location below. The error code overload makes a failed lookup count as no file instead of
  // throwing.
  if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
  const fs::path real = fs::canonical(candidate, ec);
  if (ec) return std::nullopt;
  const fs::path realDir = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  // Both sides are canonical, so the comparison sees real locations. With the folder at
  // /r/returns, the file /r/returns/a.txt gives "a.txt", while /r/other/a.txt gives
  // "../other/a.txt" and is refused for its first component.
  const fs::path inside = real.lexically_relative(realDir);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return real;
}

}  // namespace

std::string workboardRoute() {
  const auto merged = mergedJobsIO();  // one read of the board, rows as views
  auto root = frobbit::frobbitsEvaluationRootPath();
  std::string view =
      "workboard:\n"
      "  persisted job lifecycle under frobbit.config/.frobbits-evaluation/workboard.tsv\n"
      "  frobbits take compiler-assistant jobs; vadire take implementation, validation, and orchestration jobs.\n"
      "  seed evaluation job: job-seed-l2-eval-001 via seed-leaderboard-level-2-soft.\n"
      "  landed leaderboard records: frobbits leaderboard\n"
      "  assign open jobs: frobbits workboard-assign <operator> <job-id>\n"
      "  active open jobs:\n"
      "\n";
  // A root that cannot be found only changes this line; the open jobs are listed either way.
  view += root ? "  environment: " + root.value() + "\n" : "  environment: unavailable (" + root.error() + ")\n";
  for (const auto& job : merged)
    if (job.jobStatus == "open") view += routes::renderWorkboardJob(job) + "\n";
  return view;
}

std::string workboardDispatch(const std::string& count, const Dispatcher& dispatch) {
  const auto n = routes::parsePositiveInt(count);
  if (!n) return "workboard-dispatch expects a positive integer job count";
  if (auto ready = ensureWorkboardReady(); !ready)
    return "workboard-dispatch: environment not ready\nerror: " + ready.error();
  auto selected = assignedJobsForDispatch();
  // Shortens only: without the size test, a count above the number of assigned jobs would pad the
  // batch with empty ones.
  if (selected.size() > static_cast<std::uint64_t>(*n)) selected.resize(static_cast<std::size_t>(*n));
  if (selected.empty()) return "workboard-dispatch: no assigned open jobs (run workboard-assign first)";
  return dispatch(selected);
}

std::string returnsRoute() {
  if (auto ready = ensureWorkboardReady(); !ready)
    return "returns:\n  environment: unavailable\n  error: " + ready.error() + "\n";
  auto rows = readWorkboardRows();
  if (!rows) return "returns:\n  workboard: unavailable\n  error: " + rows.error() + "\n";
  // The count is printed ahead of the blocks but known only after the loop, so the blocks are
  // collected separately in the same pass.
  std::string blocks;
  std::size_t count = 0;
  for (const auto& row : rows.value()) {
    if (!isTerminal(row.rowStatus)) continue;
    ++count;
    blocks += renderReturnRowSummary(row) + "\n";
  }
  return "returns:\n  canonical view of terminal workboard jobs and return bundles\n  count: " + std::to_string(count) +
         "\n" + blocks;
}

// The block ends with a line feed and returnsRoute adds another, which leaves an empty line after
// each row.
std::string renderReturnRowSummary(const WorkboardRow& row) {
  return "  " + row.rowJobId + " kind=" + jobKind(row.rowJobId) + " status=" + row.rowStatus +
         "\n    operator: " + row.rowOperator + "\n    result-ref: " + row.rowResultRef +
         "\n    return-summary: " + resolveReturnSummary(row.rowResultRef) +
         "\n    evidence-ref: " + row.rowEvidenceRef + "\n    quarn-job-id: " + row.rowQuarnJobId +
         "\n    notes: " + row.rowNotes + "\n";
}

std::string resolveReturnSummary(std::string_view resultRef) {
  if (corvane::trimView(resultRef).empty()) return "(none)";
  // Computed up front because it is the answer for a plain text reference and for every later
  // failure: no root, no bundle inside the folder, or an unreadable file.
  const std::string excerpt = corvane::utf8::take(resultRef, kExcerpt);
  if (!resultRef.starts_with("returns/") && !resultRef.starts_with("returns\\")) return excerpt;
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return excerpt;
  const auto file = bundleFile(root.value(), resultRef);
  if (!file) return excerpt;
  // A bundle that is there but cannot be read is shown like a missing one; the view goes on.
  auto text = corvane::files::readText(*file);
  if (!text) return excerpt;
  // The cap of 200 can only shorten a status line, since the fallback for a bundle without one is
  // already cut to 160 characters.
  return corvane::utf8::take(trimBlock(returnBundleStatus(text.value())), kStatusSummary);
}

std::string returnBundleStatus(std::string_view bundle) {
  // The first match wins. Bundles are written with the status ahead of "result:", so a "status:"
  // line within the result text is not reached.
  for (const std::string_view line : corvane::lineFeedLines(bundle)) {
    // Only the first colon splits the line, so "status: failed: timeout" gives "status=failed:
    // timeout".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (corvane::trimView(line.substr(0, colon)) == "status")
      return "status=" + std::string(corvane::trimView(line.substr(colon + 1)));
  }
  return corvane::utf8::take(bundle, kExcerpt);
}

}  // namespace frobbits::workboard
