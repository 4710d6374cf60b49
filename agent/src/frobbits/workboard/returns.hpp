#pragma once
// Frobbits.Workboard.Returns: the `workboard` view of open jobs, the `workboard-dispatch`
// command that sends assigned jobs to Quarn as one batch, and the `returns` view of finished
// work with the status of each return bundle.
#include <string>
#include <string_view>

#include "frobbits/types.hpp"
#include "frobbits/workboard/dispatch.hpp"

namespace frobbits::workboard {

// The fixed guidance, the evaluation root and one line per open job. Reads only.
std::string workboardRoute();
// `workboard-dispatch <count>` (agent word `quarn-dispatch`): the first n assigned jobs, in
// merged order, handed to the batch dispatch as one batch. The count is read first, so a
// refused count touches nothing.
std::string workboardDispatch(const std::string& count, const Dispatcher& dispatch = dispatchAssignedJobs);

// Every row of a terminal status, in file order, with its return summary.
std::string returnsRoute();
// The seven-line block of one row.
std::string renderReturnRowSummary(const WorkboardRow& row);
// "(none)" for a blank reference; the bundle's status for a reference to a bundle inside the
// root's "returns" folder; otherwise the first 160 characters of the reference.
std::string resolveReturnSummary(std::string_view resultRef);
// "status=<value>" of the first "status" line, or the first 160 characters of the text.
std::string returnBundleStatus(std::string_view bundle);

}  // namespace frobbits::workboard
