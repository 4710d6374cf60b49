/*
 * Stores the outcome of one workboard job as a text bundle and returns a short reference to it.
 * The environment folders are prepared first, then the returns folder, then the file is written in
 * one atomic step. The reference is relative, so it must be joined with the evaluation root before
 * it can be opened.
 */
#include "frobbits/workboard/return_files.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::workboard {

namespace {

// An id as part of a file name: never a separator or a drive colon.
std::string fileNamePart(std::string id) {
  for (char& c : id)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return id;
}

}  // namespace

corvane::Result<std::string> workboardReturnsDirPath() { return frobbit::frobbitsRootEntry("returns"); }

corvane::Result<std::string> writeWorkboardReturnBundle(const std::string& recordId, const WorkboardJobOutcome& outcome) {
  if (auto dirs = frobbit::ensureFrobbitsEnvironmentDirs(); !dirs) return corvane::fail(dirs.error());
  auto dir = workboardReturnsDirPath();
  if (!dir) return corvane::fail(dir.error());
  // Callers meet two kinds of failure: root and environment trouble comes back as a Result, while
  // a folder or file that cannot be written throws.
  if (auto made = corvane::files::ensureDirectory(dir.value()); !made) throw std::runtime_error(made.error());
  // Record "a/b" and job "c:d" give "a-b-c-d.txt"; the bundle text below keeps both ids unaltered.
  const std::string name = fileNamePart(recordId) + "-" + fileNamePart(outcome.outcomeJobId) + ".txt";
  const std::string bundle = "FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: " + recordId + "\njob-id: " + outcome.outcomeJobId +
                             "\nquarn-job-id: " + outcome.outcomeQuarnJobId + "\nstatus: " + outcome.outcomeStatus +
                             "\nresult:\n" + outcome.outcomeResult + "\n";
  if (auto written = corvane::files::writeFileAtomic(corvane::paths::join(dir.value(), name), bundle); !written)
    throw std::runtime_error(written.error());
  return "returns/" + name;
}

}  // namespace frobbits::workboard
