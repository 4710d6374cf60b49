/*
 * Stores the present state of workflows and of their stages in two ledgers. A render and parse
 * pair per record type maps fields to fixed columns, so the header text, the render order and the
 * parse indexes have to change together. Readers load the whole ledger and filter it in memory.
 * Writers pass updateLedger a change that parses the current text, builds the full new list of
 * rows and names the lines it could not parse, so that those are set aside before the rewrite.
 */
#include "frobbits/workflow/store/current.hpp"

#include <unordered_set>

#include "corvane/core/text.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workflow::store {

namespace {

constexpr std::string_view kWorkflowsFile = "workflows.tsv";
constexpr std::string_view kStagesFile = "workflow-stages.tsv";

std::string decimal(std::int64_t value) { return std::to_string(value); }

// Reads the whole ledger and keeps what `parse` reads.
}  // namespace

// Eleven columns, the count parseWorkflow demands. The text has to begin with "workflow-id" and a
// TAB, as activeRow knows header lines by that; the stage header below follows the same rule.
const std::string workflowHeader =
    "workflow-id\tsource-kind\tsource-id\tfirm-id\tmanager\tplan-version\tstate\tbase-revision\tcurrent-revision\t"
    "created-at\tupdated-at";
const std::string stageHeader =
    "workflow-id\tplan-version\tstage-id\torder\tclass\tobjective\tscope\tdependencies\tcapabilities\texpected-output\t"
    "verification\toperator\tattempted-operators\tstate\tattempt-count\tmax-attempts\tprovider-calls\tspend\t"
    "landed-diff-ref\tevidence-ref\tinput-revision\tresult-revision\tfailure-context\tupdated-at";

// Since joinTabs cleans each field, the row always splits back into eleven fields, whatever text
// the record holds.
std::string renderWorkflow(const AccelerateWorkflow& w) {
  return joinTabs({w.workflowId, w.workflowSourceKind, w.workflowSourceId, w.workflowFirmId, w.workflowManager,
                   decimal(w.workflowPlanVersion), renderWorkflowState(w.workflowState), w.workflowBaseRevision,
                   w.workflowCurrentRevision, w.workflowCreatedAt, w.workflowUpdatedAt});
}

std::optional<AccelerateWorkflow> parseWorkflow(std::string_view line) {
  auto f = splitTabs(line);
  // The count must match exactly, so adding a column makes rows written before it unreadable
  // unless this test also accepts the old count. Blank fields still count.
  if (f.size() != 11) return std::nullopt;
  const auto version = readWorkflowInt(f[5]);
  const auto state = parseWorkflowState(f[6]);
  // One bad integer or unknown state refuses the entire row. Readers then skip it, and the next
  // store that rewrites the ledger moves it to the dropped lines.
  if (!version || !state) return std::nullopt;
  // Values are matched to members by position, so this list must follow the order in which
  // AccelerateWorkflow declares them.
  return AccelerateWorkflow{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                            std::move(f[4]), *version,        *state,          std::move(f[7]),
                            std::move(f[8]), std::move(f[9]), std::move(f[10])};
}

// The three lists each become one comma-joined field, so the row keeps its 24 columns however many
// elements they hold.
std::string renderStage(const WorkflowStage& s) {
  return joinTabs({s.stageWorkflowId,
                   decimal(s.stagePlanVersion),
                   s.stageId,
                   decimal(s.stageOrder),
                   s.stageClass,
                   s.stageObjective,
                   s.stageRepositoryScope,
                   joinList(s.stageDependencies),
                   joinList(s.stageCapabilities),
                   s.stageExpectedOutput,
                   s.stageVerification,
                   s.stageAssignedOperator,
                   joinList(s.stageAttemptedOperators),
                   renderStageState(s.stageState),
                   decimal(s.stageAttemptCount),
                   decimal(s.stageMaxAttempts),
                   decimal(s.stageProviderCalls),
                   decimal(s.stageSpend),
                   s.stageLandedDiffRef,
                   s.stageEvidenceRef,
                   s.stageInputRevision,
                   s.stageResultRevision,
                   s.stageFailureContext,
                   s.stageUpdatedAt});
}

// Accepts a row only with exactly 24 fields, six readable integers and a known state. Column
// indexes count from 0, so the state, which is the fourteenth column of stageHeader, is f[13].
std::optional<WorkflowStage> parseStage(std::string_view line) {
  auto f = splitTabs(line);
  if (f.size() != 24) return std::nullopt;
  const auto planVersion = readWorkflowInt(f[1]);
  const auto order = readWorkflowInt(f[3]);
  const auto state = parseStageState(f[13]);
  const auto attempts = readWorkflowInt(f[14]);
  const auto maxAttempts = readWorkflowInt(f[15]);
  const auto providerCalls = readWorkflowInt(f[16]);
  const auto spend = readWorkflowInt(f[17]);
  // Tests all the optionals before any is dereferenced below, so a half-filled stage is never
  // returned.
  if (!planVersion || !order || !state || !attempts || !maxAttempts || !providerCalls || !spend) return std::nullopt;
  WorkflowStage s;
  s.stageWorkflowId = std::move(f[0]);
  s.stagePlanVersion = *planVersion;
  s.stageId = std::move(f[2]);
  s.stageOrder = *order;
  s.stageClass = std::move(f[4]);
  s.stageObjective = std::move(f[5]);
  s.stageRepositoryScope = std::move(f[6]);
  // List fields go through splitList, which turns a blank field into an empty list.
  s.stageDependencies = splitList(f[7]);
  s.stageCapabilities = splitList(f[8]);
  s.stageExpectedOutput = std::move(f[9]);
  s.stageVerification = std::move(f[10]);
  s.stageAssignedOperator = std::move(f[11]);
  s.stageAttemptedOperators = splitList(f[12]);
  s.stageState = *state;
  s.stageAttemptCount = *attempts;
  s.stageMaxAttempts = *maxAttempts;
  s.stageProviderCalls = *providerCalls;
  s.stageSpend = *spend;
  s.stageLandedDiffRef = std::move(f[18]);
  s.stageEvidenceRef = std::move(f[19]);
  s.stageInputRevision = std::move(f[20]);
  s.stageResultRevision = std::move(f[21]);
  s.stageFailureContext = std::move(f[22]);
  s.stageUpdatedAt = std::move(f[23]);
  return s;
}

std::vector<AccelerateWorkflow> mapMaybeWorkflow(const std::vector<std::string_view>& lines) {
  return mapMaybeRows(lines, parseWorkflow);
}

std::vector<WorkflowStage> mapMaybeStage(const std::vector<std::string_view>& lines) {
  return mapMaybeRows(lines, parseStage);
}

corvane::Result<std::vector<AccelerateWorkflow>> readWorkflows() {
  return readLedgerRows(kWorkflowsFile, workflowHeader, parseWorkflow);
}

corvane::Result<AccelerateWorkflow> workflowById(std::string_view workflowId) {
  auto workflows = readWorkflows();
  if (!workflows) return corvane::fail(workflows.error());
  // The first match wins, and storeWorkflow puts its row at the top. The record can be moved out
  // because the list is local and is dropped on return.
  for (auto& w : workflows.value())
    if (w.workflowId == workflowId) return std::move(w);
  return corvane::fail("workflow not found: " + std::string(workflowId));
}

// Inserts or replaces by id and puts the stored row first. With rows A, B, C, storing B gives B,
// A, C, and storing a new D gives D, A, B, C. Rows sharing the id are all left out of the copy, so
// one row per stored id remains.
corvane::Result<void> storeWorkflow(const AccelerateWorkflow& workflow) {
  return updateLedger(kWorkflowsFile, workflowHeader,
                      [&](std::string_view text, std::vector<std::string>& rows,
                          std::vector<std::string_view>& dropped) -> corvane::Result<bool> {
                        const auto read = mapMaybeRows(corvane::lineFeedLines(text), parseWorkflow, &dropped);
                        rows.reserve(read.size() + 1);
                        rows.push_back(renderWorkflow(workflow));
                        // The other rows are rendered again from their parsed records instead of
                        // being copied, so their spelling may change: a plan version written as
                        // 0x10 comes back as 16.
                        for (const auto& w : read)
                          if (w.workflowId != workflow.workflowId) rows.push_back(renderWorkflow(w));
                        return true;
                      });
}

// Takes the workflow by value because the id may have to change. Choosing the id and writing the
// row happen inside one locked update, so two commands starting from the same base id cannot both
// take it.
corvane::Result<AccelerateWorkflow> storeNewWorkflow(AccelerateWorkflow workflow) {
  const std::string base = workflow.workflowId;
  auto stored = updateLedger(kWorkflowsFile, workflowHeader,
                             [&](std::string_view text, std::vector<std::string>& rows,
                                 std::vector<std::string_view>& dropped) -> corvane::Result<bool> {
                               const auto read = mapMaybeRows(corvane::lineFeedLines(text), parseWorkflow, &dropped);
                               // Holds views into the ids in `read`, which stays unchanged and
                               // outlives the set.
                               std::unordered_set<std::string_view> taken;
                               for (const auto& w : read) taken.insert(w.workflowId);
                               // Starts again from the base id, so the result depends only on the
                               // rows just read and not on an earlier value of the captured
                               // workflow.
                               workflow.workflowId = base;
                               // Numbering starts at 2 because the plain id counts as the first.
                               // If "wf" and "wf-2" are taken, the loop tries "wf-2", then "wf-3",
                               // and stops there.
                               for (std::int64_t k = 2; taken.contains(workflow.workflowId); ++k)
                                 workflow.workflowId = base + "-" + std::to_string(k);
                               rows.reserve(read.size() + 1);
                               rows.push_back(renderWorkflow(workflow));
                               // No filter by id is needed here, unlike in storeWorkflow, because
                               // the chosen id matches none of these rows.
                               for (const auto& w : read) rows.push_back(renderWorkflow(w));
                               return true;
                             });
  if (!stored) return corvane::fail(stored.error());
  // Carries the id that was really stored, so callers must go on with this record and not with the
  // id they passed in.
  return workflow;
}

corvane::Result<std::vector<WorkflowStage>> readWorkflowStages() {
  return readLedgerRows(kStagesFile, stageHeader, parseStage);
}

// An id without stages gives an empty list and not a failure, which differs from workflowById. The
// stages come in ledger order, not sorted by stageOrder.
corvane::Result<std::vector<WorkflowStage>> stagesForWorkflow(std::string_view workflowId) {
  auto stages = readWorkflowStages();
  if (!stages) return stages;
  std::vector<WorkflowStage> mine;
  for (auto& s : stages.value())
    if (s.stageWorkflowId == workflowId) mine.push_back(std::move(s));
  return mine;
}

// Replaces the whole stage set of one workflow and moves it to the end. With rows A1, B1, A2,
// storing A3 and A4 for A leaves B1, A3, A4. An empty list removes the workflow's stages.
corvane::Result<void> storeWorkflowStages(std::string_view workflowId, const std::vector<WorkflowStage>& stages) {
  return updateLedger(kStagesFile, stageHeader,
                      [&](std::string_view text, std::vector<std::string>& rows,
                          std::vector<std::string_view>& dropped) -> corvane::Result<bool> {
                        const auto read = mapMaybeRows(corvane::lineFeedLines(text), parseStage, &dropped);
                        rows.reserve(read.size() + stages.size());
                        for (const auto& s : read)
                          if (s.stageWorkflowId != workflowId) rows.push_back(renderStage(s));
                        // Each stage is written with its own stageWorkflowId, which must equal
                        // `workflowId`; otherwise the filter above would not find the row the next
                        // time this workflow is stored.
                        for (const auto& s : stages) rows.push_back(renderStage(s));
                        return true;
                      });
}

}  // namespace frobbits::workflow::store
