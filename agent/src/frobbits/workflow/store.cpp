#include "frobbits/workflow/store.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workflow {

const std::string workflowHeader =
    "workflow-id\tsource-kind\tsource-id\tfirm-id\tmanager\tplan-version\tstate\tbase-revision\tcurrent-revision\t"
    "created-at\tupdated-at";
const std::string stageHeader =
    "workflow-id\tplan-version\tstage-id\torder\tclass\tobjective\tscope\tdependencies\tcapabilities\texpected-output\t"
    "verification\toperator\tattempted-operators\tstate\tattempt-count\tmax-attempts\tprovider-calls\tspend\t"
    "landed-diff-ref\tevidence-ref\tinput-revision\tresult-revision\tfailure-context\tupdated-at";
const std::string planHeader =
    "workflow-id\tversion\tparent-version\tstatus\tcontext-ref\tcontext-hash\tfailure-ref\tcreated-at";
const std::string transitionHeader =
    "transition-id\tworkflow-id\tstage-id\tfrom-state\tto-state\toperator\treason\tevidence-ref\trevision\tstamp";

corvane::Result<void> ensureWorkflowStore() {
  const std::pair<std::string_view, std::string_view> ledgers[] = {
      {"workflows.tsv", workflowHeader},
      {"workflow-stages.tsv", stageHeader},
      {"workflow-plans.tsv", planHeader},
      {"workflow-transitions.tsv", transitionHeader},
      {"workflow-workboard-links.tsv", "job-id\tworkflow-id\tstamp"},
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
