#pragma once
// Frobbits.Workboard.ReturnFiles: the return bundles of dispatched jobs, one small text file per
// job in the "returns" folder of the evaluation root, keeping which job it was, which Quarn job
// carried it, the terminal status it was given and the whole result.
#include <string>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The evaluation root joined with "returns", or the root's message. Creates nothing.
corvane::Result<std::string> workboardReturnsDirPath();

// Writes "<record id>-<job id>.txt" into the returns folder (slashes, backslashes and colons of
// both ids made hyphens, so the file always lies directly in that folder): the tag line, the
// record, job and Quarn ids, the status, "result:" and the result whole. Gives the reference
// "returns/<file name>" relative to the evaluation root, or the root's message.
corvane::Result<std::string> writeWorkboardReturnBundle(const std::string& recordId, const WorkboardJobOutcome& outcome);

}  // namespace frobbits::workboard
