#include "frobbits/workflow/store.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::workflow {

corvane::Result<void> ensureWorkflowStore() {
  const std::pair<std::string_view, std::string_view> ledgers[] = {
      {"workflows.tsv", store::workflowHeader},
      {"workflow-stages.tsv", store::stageHeader},
      {"workflow-plans.tsv", store::planHeader},
      {"workflow-transitions.tsv", store::transitionHeader},
      {"workflow-workboard-links.tsv", linkHeader},
      {"firm-academy-attempts.tsv", "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp"},
  };
  std::optional<std::string> first;
  for (const auto& [name, header] : ledgers) {
    auto ensured = store::ensureLedger(name, header);
    if (!ensured && !first) first = ensured.error();
  }
  if (first) return corvane::fail(*first);
  return corvane::success();
}

}  // namespace frobbits::workflow
